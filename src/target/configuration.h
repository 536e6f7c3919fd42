// The configuration object: the software of one target (installed components,
// file table, current stack, sections, INI files) and the actions queued for it.
#ifndef RTPLAN_TARGET_CONFIGURATION_H
#define RTPLAN_TARGET_CONFIGURATION_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ini_data.h"
#include "formats/ini_entry.h"
#include "model/component.h"
#include "model/file_record.h"
#include "model/handle_registry.h"
#include "model/identity.h"
#include "model/package.h"
#include "model/section.h"
#include "model/software_stack.h"
#include "model/version.h"
#include "target/action_list.h"

namespace rtplan::target {

// What RecordFile entered: the file-table record, and whether the file is to be
// sent (false when the table already holds a higher version).
struct RecordedFile {
    model::FileRecord* record;
    bool send;
};

// One target's software. The configuration owns its components, file records,
// current stack, sections, pending actions and INI entries; `listedStacks`
// only points into the catalogue. Its C handle is its own address; every
// component, stack and section it holds is registered with this configuration
// as owner. Not copyable.
class Configuration {
public:
    // processor and os as given (os title empty), deviceGroup empty, every list
    // empty, no current stack.
    Configuration(std::string_view processorName, std::string_view osName,
                  std::string_view osVersion);
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;
    ~Configuration();

    // Fills a new configuration from the CDF file at path. Returns 0; a positive
    // value when the reader found nothing to take (nothing loaded); a negative
    // model::ResultCode value from the reader (FileIoError,
    // UnsupportedFormatVersion); or CorruptConfiguration for more than one
    // STACK (nothing taken), for two packages of the same name ignoring case
    // (the later one skipped), or for a dependency that no installed component
    // satisfies (left unresolved). Everything that can be taken is taken.
    int32_t Load(const std::string& path);

    // The installed component named name ignoring case; of several, the one
    // added last. Null when there is none.
    model::Component* FindInstalled(std::string_view name);
    const model::Component* FindInstalled(std::string_view name) const;

    // Appends component to `installed` and records this configuration as its
    // owner. Returns the component, now owned here.
    model::Component* AddComponent(std::unique_ptr<model::Component> component);

    // Enters one CODEBASE entry into the file table: a new record (owners 0,
    // send) or the record of the same target path (case-sensitive), which takes
    // the entry's version unless that is lower (then no send); either way the
    // record gains one owner.
    RecordedFile RecordFile(const model::Codebase& codebase);

    // Replaces the current stack (the previous one is destroyed) and records
    // this configuration as the new one's owner. stack may be null.
    void SetCurrentStack(std::unique_ptr<model::SoftwareStack> stack);
    model::SoftwareStack* CurrentStack() const { return currentStack.get(); }

    // Replaces `sections` as a whole and records this configuration as owner of
    // every new section (handles to the previous ones die).
    void SetSections(std::vector<model::Section> newSections);

    // Destroys every installed component and every file record.
    void ClearInstalled();

    // Queues a delete for every file of the table (they end up in reverse table
    // order, ahead of everything pending) and then clears components and files.
    // Current stack, sections, processor, os and device group stay.
    void ResetToEmpty();

    // Records content under name in `iniFiles` (name normalised as a target
    // path; an existing entry's content is replaced and its changed mark cleared).
    void RecordIni(std::string_view name, const model::IniData& content);

    // The action list's queueing operations.
    bool AddSend(const std::string& source, const std::string& target) {
        return pendingActions.AddSend(source, target);
    }
    void AddDelete(const std::string& target) { pendingActions.AddDelete(target); }
    void AddComment(const std::string& text) { pendingActions.AddComment(text); }

    std::vector<std::unique_ptr<model::Component>> installed;  // in the order added
    std::vector<std::unique_ptr<model::FileRecord>> files;     // the file table
    std::unique_ptr<model::SoftwareStack> currentStack;        // may be null
    std::vector<model::Section> sections;
    std::vector<model::SoftwareStack*> listedStacks;  // not owned: catalogue stacks
    bool stacksListed = false;  // the stack listing has filled listedStacks once
    target::ActionList pendingActions;
    model::Identity os;  // name and version of the operating system; title empty
    std::string processor;
    std::string deviceGroup;  // compared with DEVICECLASS values
    model::IniEntryList iniFiles;

    model::HandleTag handleTag{model::HandleKind::Configuration, this};
};

}  // namespace rtplan::target

#endif  // RTPLAN_TARGET_CONFIGURATION_H
