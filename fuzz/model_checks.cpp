// SPDX-License-Identifier: Apache-2.0
// Consistency checks of a configuration's in-memory model for the fuzz targets.
#include "model_checks.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/cdf_writer.h"
#include "formats/ini_data.h"
#include "fuzz_support.h"
#include "model/component.h"
#include "model/section.h"
#include "model/software_stack.h"
#include "target/configuration.h"
#include "target/configuration_file.h"

namespace rtplan::fuzz {

// Works in three passes, and the order matters. The first collects the installed pointers, the
// second follows links, dependents and file records while counting holders, and the third compares
// those counts with the file table. It returns at the first problem found, so a message names one
// fault even if there are more. An empty configuration passes.
std::string ModelProblem(const target::Configuration& configuration) {
    std::unordered_set<const model::Component*> installed;
    // Rules out null entries before the later loops dereference the components. The set also holds
    // the addresses that links and dependents are looked up in.
    for (const auto& component : configuration.Installed()) {
        if (component == nullptr) return "a null entry in the installed list";
        if (!installed.insert(component.get()).second) return "a component listed twice";
    }
    std::unordered_set<const model::FileRecord*> files;
    for (const auto& record : configuration.Files()) files.insert(record.get());

    // Counts how many times the components' lists name each record. A record that one component
    // lists twice counts as two.
    std::unordered_map<const model::FileRecord*, int32_t> holders;
    for (const auto& component : configuration.Installed()) {
        const std::string& name = component->identity.name;
        for (const model::DependencyLink& link : component->links) {
            if (link.dependency == nullptr) return name + ": a link without its dependency";
            // A link with no satisfying component is allowed: it is merely unresolved and has no
            // mirror to look for.
            if (link.satisfiedBy == nullptr) continue;
            // Membership is tested by address before satisfiedBy is followed. A pointer to a
            // removed component is therefore reported here instead of being read on the next line.
            if (installed.count(link.satisfiedBy) == 0)
                return name + ": a link to a component not installed";
            const auto& back = link.satisfiedBy->dependents;
            if (std::find(back.begin(), back.end(), component.get()) == back.end()) {
                return name + ": a link not mirrored in the dependents of " +
                       link.satisfiedBy->identity.name;
            }
        }
        // Compares addresses without dereferencing the dependent. That a dependent also links back
        // to this component is not tested.
        for (const model::Component* dependent : component->dependents) {
            if (installed.count(dependent) == 0) return name + ": a dependent not installed";
        }
        for (const model::FileRecord* record : component->fileRecords) {
            if (files.count(record) == 0) return name + ": a file record not in the file table";
            ++holders[record];
        }
    }
    for (const auto& record : configuration.Files()) {
        // For a record nobody holds, the lookup inserts a count of 0, so the second test is what
        // rejects an entry without owners. With two holders, owners of 2 or 3 pass and 1 fails.
        // More owners than holders is accepted.
        if (record->owners < holders[record.get()] || record->owners <= 0) {
            return "file " + record->targetPath + ": fewer owners than components holding it";
        }
    }
    return std::string();
}

// Builds the text in list order, so reordering components, files or actions changes it too. Links
// are followed without a null test, so each needs its dependency set, which is one of the things
// ModelProblem checks.
std::string Fingerprint(RtConfiguration* handle, bool includeStack) {
    const target::Configuration& configuration = ConfigurationOf(handle);
    std::string out;
    for (const auto& component : configuration.Installed()) {
        // The address makes a component that was replaced by an equal copy show up as a change. It
        // also means that fingerprints are comparable only within one process and for the same
        // configuration object.
        out += "component " + component->identity.name + " " + component->identity.version.text() +
               " @" + std::to_string(reinterpret_cast<std::uintptr_t>(component.get())) + "\n";
        for (const model::DependencyLink& link : component->links) {
            out += " link " + link.dependency->name() + " -> " +
                   (link.satisfiedBy ? link.satisfiedBy->identity.name : std::string("(none)")) +
                   "\n";
        }
        // Records just the number of dependents. Swapping one dependent for another shows through
        // the link lines of the components involved.
        out += " dependents " + std::to_string(component->dependents.size()) + "\n";
        for (const model::FileRecord* record : component->fileRecords)
            out += " file " + record->targetPath + "\n";
    }
    for (const auto& record : configuration.Files()) {
        out += "record " + record->targetPath + " " + record->version.text() + " " +
               std::to_string(record->owners) + "\n";
    }
    for (const std::string& line : configuration.PendingActions().Lines())
        out += "action " + line + "\n";
    // The changed flag is written beside the content, so a flag that flips while the text stays
    // the same still alters the fingerprint.
    for (const model::IniEntry& entry : configuration.IniFiles()) {
        out += "ini " + entry.name + (entry.changed ? " changed\n" : "\n") +
               formats::WriteIni(entry.content);
    }
    for (const model::Section& section : configuration.Sections())
        out += "section " + section.identity.name + "\n";
    out += "os " + configuration.Os().name + " " + configuration.Os().version.text() + "\n";
    if (includeStack) {
        const model::SoftwareStack* stack = configuration.CurrentStack();
        out += "stack " + (stack ? stack->name : std::string("(none)")) + "\n";
    }
    return out;
}

// A plain cast with no check of the handle: it must be non-null and still alive. The reference
// refers to the library's own object and ends with DestroyConfiguration.
const target::Configuration& ConfigurationOf(RtConfiguration* handle) {
    return *reinterpret_cast<const target::Configuration*>(handle);
}

std::string CurrentCdfText(RtConfiguration* handle) {
    return target::CdfFileText(ConfigurationOf(handle));
}

namespace {

// Whether a text is written so that the reader gets it back: the configuration file holds
// values verbatim, so a double quote, an angle bracket or an attribute name inside a value
// lets the reader take a different value (or element) than the one written.
bool Plain(std::string_view text) {
    static const char* const kAttributeNames[] = {
        "NAME",          "VERSION", "TYPE",     "TITLE",  "GROUP",  "RTS",  "HIDEVERSION",
        "COMPATIBILITY", "VALUE",   "FILENAME", "TARGET", "SELECT", "CDATA"};
    if (text.find_first_of("\"<>") != std::string_view::npos) return false;
    // Names match as case-sensitive substrings, not as whole words. "PARTS" is not plain because
    // it contains "RTS", while "parts" is.
    for (const char* name : kAttributeNames) {
        if (text.find(name) != std::string_view::npos) return false;
    }
    return true;
}

bool PlainIdentity(const model::Identity& identity) {
    return Plain(identity.name) && Plain(identity.version.text()) && Plain(identity.title);
}

bool PlainFeatures(const std::vector<model::Feature>& features) {
    return std::all_of(features.begin(), features.end(), [](const model::Feature& feature) {
        return PlainIdentity(feature.identity);
    });
}

// True when every text the configuration file would hold is plain.
bool WritesPlainly(const target::Configuration& configuration) {
    // Returning false only makes WrittenOutputProblem skip its exact comparison. A text field
    // newly added to the configuration file needs a test here, or a value that cannot survive the
    // round trip would be reported as a difference.
    for (const auto& component : configuration.Installed()) {
        if (!PlainIdentity(component->identity) || !Plain(component->abstract) ||
            !Plain(component->compatibility.text()) ||
            !Plain(component->oldestCompatibleVersion.text()) || !Plain(component->processors) ||
            !PlainFeatures(component->features)) {
            return false;
        }
        // An empty part of the joined processors text is written as an empty PROCESSOR
        // element, which the reader passes over.
        const std::string& processors = component->processors;
        // The empty test comes first because front() and back() need at least one character. "A,B"
        // passes, while ",A", "A," and "A,,B" do not.
        if (!processors.empty() && (processors.front() == ',' || processors.back() == ',' ||
                                    processors.find(",,") != std::string::npos)) {
            return false;
        }
        for (const std::string& deviceClass : component->deviceClasses) {
            if (!Plain(deviceClass)) return false;
        }
        for (const model::Identity& os : component->osEntries) {
            if (!PlainIdentity(os)) return false;
        }
        for (const model::DependencyLink& link : component->links) {
            if (!PlainIdentity(link.dependency->identity)) return false;
        }
        // Without a title of its own, a package written with a titled dependency or feature
        // reads back with that title: the reader takes the first TITLE at any depth.
        if (component->identity.title.empty()) {
            for (const model::DependencyLink& link : component->links) {
                if (!link.dependency->identity.title.empty()) return false;
            }
            for (const model::Feature& feature : component->features) {
                if (!feature.identity.title.empty()) return false;
            }
        }
        for (const model::FileRecord* record : component->fileRecords) {
            if (!Plain(record->targetPath) || !Plain(record->version.text())) return false;
        }
        for (const model::IniEntry& entry : component->mergedIni) {
            // Tests the whole written document, so section names, keys and values are covered
            // together. A key such as VALUE is enough to make it not plain.
            if (!Plain(entry.name) || !Plain(formats::WriteIni(entry.content))) return false;
        }
    }
    for (const model::Section& section : configuration.Sections()) {
        if (!PlainIdentity(section.identity) || !Plain(section.abstract) ||
            !PlainFeatures(section.features)) {
            return false;
        }
    }
    // Having no current stack is fine and leaves nothing to test.
    if (const model::SoftwareStack* stack = configuration.CurrentStack()) {
        if (!Plain(stack->name) || !Plain(stack->title) || !Plain(stack->abstract) ||
            !Plain(stack->group)) {
            return false;
        }
        for (const model::StackItem& item : stack->items) {
            if (!PlainIdentity(item.identity) || !Plain(item.oldestCompatible.text())) return false;
        }
    }
    return true;
}

}  // namespace

// Goes stage by stage and returns at the first failure: read the script, check its form, find and
// read the configuration file it sends, load that file, check the loaded model, then compare
// texts. Messages up to a missing configuration file include the script, and later ones on loading
// or comparing include the file's text.
std::string WrittenOutputProblem(RtConfiguration* changed, const std::string& scriptPath) {
    const std::optional<std::string> script = ReadWholeFile(scriptPath);
    if (!script) return "the script file cannot be read: " + scriptPath;
    std::string problem = ScriptProblem(*script);
    if (!problem.empty()) return "action script: " + problem + "\n" + *script;
    const std::string source = ConfigurationSource(*script);
    if (source.empty()) return "the script sends no configuration file\n" + *script;
    const std::optional<std::string> stored = ReadWholeFile(source);
    if (!stored) return "the configuration file cannot be read: " + source;

    // Despite its name, this is the configuration after the change. It supplies the target
    // description for loading and decides later whether an exact comparison is fair.
    const target::Configuration& before = ConfigurationOf(changed);
    const std::string osVersion = before.Os().version.text();
    RtConfiguration* reloaded = nullptr;
    // The 0 is the reset argument: the file's content has to be kept, since an emptied
    // configuration would have nothing to compare.
    const int32_t loaded =
        LoadConfiguration(source.c_str(), before.Processor().c_str(), before.Os().name.c_str(),
                          osVersion.c_str(), 0, &reloaded);
    std::string text;
    // Drops a CR only when an LF follows, to match the line ends of the text CurrentCdfText gives.
    // "a\r\nb" becomes "a\nb", a lone CR stays, and "\r\r\n" becomes "\r\n".
    for (std::size_t i = 0; i < stored->size(); ++i) {
        if ((*stored)[i] == '\r' && i + 1 < stored->size() && (*stored)[i + 1] == '\n') continue;
        text += (*stored)[i];
    }
    // A failed load leaves reloaded null, so this return has nothing to destroy.
    if (loaded != RTPLAN_OK) {
        return "a written configuration file does not load (" + std::to_string(loaded) + ")\n" +
               text;
    }
    // Both results are taken as strings of their own before the reloaded configuration is
    // destroyed, because ConfigurationOf refers into it. Destroying it ahead of the returns below
    // also keeps it from leaking on any of them.
    const std::string again = CurrentCdfText(reloaded);
    problem = ModelProblem(ConfigurationOf(reloaded));
    DestroyConfiguration(reloaded);
    if (!problem.empty()) return "reloaded configuration: " + problem;
    // Texts that the verbatim layout cannot carry may read back differently; the file must
    // still load. Plain ones read back exactly.
    if (WritesPlainly(before) && WithoutVersionLine(again) != WithoutVersionLine(text)) {
        return "a written configuration file loads back differently\n--- written\n" + text +
               "--- written again\n" + again;
    }
    return std::string();
}

}  // namespace rtplan::fuzz
