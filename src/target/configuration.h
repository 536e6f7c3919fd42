// SPDX-License-Identifier: Apache-2.0
// The configuration object: the software of one target (installed components,
// file table, current stack, sections, INI files) and the actions queued for it.
#ifndef RTPLAN_TARGET_CONFIGURATION_H
#define RTPLAN_TARGET_CONFIGURATION_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "formats/ini_data.h"
#include "formats/ini_entry.h"
#include "model/component.h"
#include "model/file_record.h"
#include "model/handle_registry.h"
#include "model/identity.h"
#include "model/package.h"
#include "model/result_code.h"
#include "model/section.h"
#include "model/software_stack.h"
#include "model/version.h"
#include "target/action_list.h"
#include "target/configuration_index.h"

namespace rtplan::target {

// What RecordFile entered: the file-table record, and whether the file is to be
// sent (false when the table already holds a higher version).
struct RecordedFile {
    model::FileRecord* record;
    bool send;
};

// One target's software. The configuration owns its components, file records,
// current stack, sections, pending actions and INI entries; the listed stacks
// only point into the catalogue. Its C handle is its own address; every
// component, stack and section it holds is registered with this configuration
// as owner. Its lists change only through the operations below, which keep
// those registrations and the file table's owner counts. Not copyable.
class Configuration {
public:
    using ComponentTable = std::vector<std::unique_ptr<model::Component>>;
    using FileTable = std::vector<std::unique_ptr<model::FileRecord>>;

    // processor and os as given (os title empty), deviceGroup empty, every list
    // empty, no current stack.
    Configuration(std::string_view processorName, std::string_view osName,
                  std::string_view osVersion);
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;
    ~Configuration();

    // Fills a new configuration from the CDF file at path. Returns Success (also
    // when the file holds nothing to take: then nothing is loaded); the reader's
    // FileIoError or UnsupportedFormatVersion; or CorruptConfiguration for more
    // than one STACK (nothing taken), for two packages of the same name ignoring
    // case (the later one skipped), or for a dependency that no installed
    // component satisfies (left unresolved). Everything that can be taken is
    // taken. The file is never changed; packages naming a stack image that is
    // gone are taken as written.
    model::ResultCode Load(const std::string& path);

    // ---- the target ------------------------------------------------------------------

    const model::Identity& Os() const { return os_; }  // name and version; title empty
    const std::string& Processor() const { return processor_; }
    const std::string& DeviceGroup() const { return deviceGroup_; }  // DEVICECLASS values
    void SetOs(const model::Identity& os) { os_ = os; }
    void SetDeviceGroup(std::string_view group) { deviceGroup_ = std::string(group); }
    // Takes the processor, OS and device group of source (a working copy's target).
    void TakeTargetOf(const Configuration& source);

    // ---- installed components and the file table ---------------------------------------

    const ComponentTable& Installed() const { return installed_; }  // in the order added
    const FileTable& Files() const { return files_; }

    // The installed component named name ignoring case; of several, the one
    // added last. Null when there is none.
    model::Component* FindInstalled(std::string_view name);
    const model::Component* FindInstalled(std::string_view name) const;

    // Appends component to the installed components and records this
    // configuration as its owner. Returns the component, now owned here.
    model::Component* AddComponent(std::unique_ptr<model::Component> component);

    // Takes the given installed components out of the list in one pass (the
    // order of the others stays) and hands them over in the order given. A
    // component given that is not installed here is left out of the result.
    ComponentTable ReleaseComponents(const std::vector<const model::Component*>& components);

    // Enters one CODEBASE entry into the file table: a new record (owners 0,
    // send) or the record of the same target path (case-sensitive), which takes
    // the entry's version unless that is lower (then no send); either way the
    // record gains one owner.
    RecordedFile RecordFile(const model::Codebase& codebase);

    // Destroys the given records of the file table in one pass (the order of the
    // others stays). No component may point at them any more.
    void DropFileRecords(const std::unordered_set<const model::FileRecord*>& records);

    // Destroys every installed component and every file record.
    void ClearInstalled();

    // Queues a delete for every file of the table (they end up in reverse table
    // order, ahead of everything pending) and then clears components and files.
    // Current stack, sections, processor, os and device group stay.
    void ResetToEmpty();

    // ---- stack and sections ------------------------------------------------------------

    // Replaces the current stack (the previous one is destroyed) and records
    // this configuration as the new one's owner. stack may be null.
    void SetCurrentStack(std::unique_ptr<model::SoftwareStack> stack);
    model::SoftwareStack* CurrentStack() const { return currentStack_.get(); }

    const std::vector<model::Section>& Sections() const { return sections_; }
    // Replaces the sections as a whole and records this configuration as owner
    // of every new section (handles to the previous ones die).
    void SetSections(std::vector<model::Section> newSections);

    // The catalogue stacks the latest stack listing offered (not owned), and
    // whether a listing has filled them once.
    const std::vector<model::SoftwareStack*>& ListedStacks() const { return listedStacks_; }
    bool StacksListed() const { return stacksListed_; }
    void SetListedStacks(std::vector<model::SoftwareStack*> offered);

    // ---- target INI files --------------------------------------------------------------

    const model::IniEntryList& IniFiles() const { return iniFiles_; }

    // Records content under name (name normalised as a target path; an existing
    // entry's content is replaced and its changed mark cleared).
    void RecordIni(std::string_view name, const model::IniData& content);
    // Merges the named documents into the INI files, or takes them out again
    // (formats::MergeIniLists, formats::RemoveIniLists).
    void MergeIni(const model::IniEntryList& documents);
    void RemoveIni(const model::IniEntryList& documents);
    // Replaces the INI files as a whole.
    void ReplaceIniFiles(model::IniEntryList files);

    // ---- queued actions ----------------------------------------------------------------

    const ActionList& PendingActions() const { return pendingActions_; }
    bool AddSend(const std::string& source, const std::string& target) {
        return pendingActions_.AddSend(source, target);
    }
    void AddDelete(const std::string& target) { pendingActions_.AddDelete(target); }
    void AddComment(const std::string& text) { pendingActions_.AddComment(text); }
    // Destroys every queued action (they went into a written script).
    void ClearPendingActions() { pendingActions_.Clear(); }

private:
    friend class WorkingCopy;  // a change planned aside, and its commit

    ComponentTable installed_;
    FileTable files_;
    // Kept current by the operations above that change installed_ and files_.
    ComponentNameIndex installedByName_;
    FileRecordIndex filesByPath_;
    std::unique_ptr<model::SoftwareStack> currentStack_;  // may be null
    std::vector<model::Section> sections_;
    std::vector<model::SoftwareStack*> listedStacks_;
    bool stacksListed_ = false;
    ActionList pendingActions_;
    model::Identity os_;
    std::string processor_;
    std::string deviceGroup_;
    model::IniEntryList iniFiles_;

    model::HandleTag handleTag_{model::HandleKind::Configuration, this};
};

}  // namespace rtplan::target

#endif  // RTPLAN_TARGET_CONFIGURATION_H
