// SPDX-License-Identifier: Apache-2.0
// The query commands: they read the catalogue and the configuration and change nothing.
#include "query_commands.h"

#include <algorithm>
#include <optional>

#include "explain_commands.h"
#include "graph.h"
#include "library_calls.h"
#include "name_lookup.h"
#include "rtplan_ext.h"
#include "tool_error.h"
#include "undo_journal.h"

namespace rtplan::tool {

namespace {

// Answers the tool's read-only questions. A command handler takes handles from the session and the
// planner library, turns them into plain structs or documents, and builds its answer from those.
// Six of the seven handlers fill context.doc first and then, unless JSON was asked for, print the
// same findings as text and tables; GraphCommand does one or the other. A question that cannot be
// answered leaves a handler as an exception such as ToolError, so a normal return is kExitSuccess.
// ListStacks, Sections and SectionInfoOf wrap library listings that several places share.
std::string OrNone(const std::string& text) { return text.empty() ? "-" : text; }

// Which versions a dependency of this kind accepts, in words: "3.2 or later", "exactly 1.4",
// "5.0 or one compatible with it".
std::string AcceptedVersionsText(const std::string& kind, const std::string& version) {
    // Kinds other than exact and strict, an unknown one included, read as a lower bound, so a kind
    // with another meaning needs its own line here.
    if (kind == "exact") return "exactly " + version;
    if (kind == "strict") return version + " or one compatible with it";
    return version + " or later";
}

std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    // The separator depends on the text gathered so far, not on the position. With "," the parts
    // "a", "b" give "a,b"; a leading empty part leaves no mark ("", "a" gives "a"), while a
    // trailing one does ("a", "" gives "a,").
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

// Items keep the order they have in the StackInfo. A stack without items shows an empty array and
// not null, because the list starts as Json::array().
Json StackJson(const StackInfo& info) {
    Json items = Json::array();
    for (const StackItemText& item : info.items) {
        items.push_back(Json{{"name", item.identity.name},
                             {"version", item.identity.version},
                             {"title", item.identity.title},
                             {"kind", item.kind}});
    }
    return Json{{"name", info.name}, {"title", info.title}, {"abstract", info.abstract},
                {"type", info.type}, {"group", info.group}, {"items", items}};
}

// Fields that were not given go out as empty strings, so the object has the same four keys with or
// without a target.
Json TargetJson(const LibrarySession& session) {
    const TargetDescription& t = session.Target();
    return Json{{"processor", t.processor},
                {"os", t.os},
                {"osVersion", t.osVersion},
                {"deviceGroup", t.deviceGroup}};
}

}  // namespace

// Callers depend on the order of this result: StatusCommand drops the catalogue's share by count
// from the front, so sorting or filtering here would make it report the wrong sections.
std::vector<RtSection*> Sections(RtConfiguration* configuration) {
    return CallForHandles<RtSection>([configuration](RtSection** array, int32_t count) {
        return GetSections(configuration, array, count);
    });
}

// Each call fetches the section's text from the library and parses it anew. Where the same section
// is needed more than once, keep the parsed result, as StatusCommand does in targetSections.
SectionInfo SectionInfoOf(RtSection* section) {
    TextResult result = CallForText(
        [section](char* buffer, int32_t size) { return GetSectionInfo(section, buffer, size); });
    return ParseSectionInfo(result.text);
}

namespace {

void PrintFeatures(std::ostream& out, const std::vector<FeatureLine>& features,
                   const std::string& indent) {
    Table table({"NAME", "VERSION", "SELECT"});
    for (const FeatureLine& feature : features)
        table.Add({feature.name, feature.version, feature.select});
    table.Print(out, indent);
}

}  // namespace

Json FeaturesJson(const std::vector<FeatureLine>& features) {
    // Starting as an array makes an empty feature list show [] where a default-constructed Json
    // would show null, so readers can loop over it without a special case.
    Json list = Json::array();
    for (const FeatureLine& feature : features) {
        list.push_back(
            Json{{"name", feature.name}, {"version", feature.version}, {"select", feature.select}});
    }
    return list;
}

Json SectionJson(const SectionInfo& section) {
    // Extends the object IdentityJson returns, so a change to the form of identities shows here as
    // well as in the add-on pairs of StackShowCommand.
    Json entry = IdentityJson(section.identity);
    entry["abstract"] = section.abstract;
    entry["features"] = FeaturesJson(section.features);
    return entry;
}

namespace {

// "INI settings:", then per target file its sections and key lines.
void PrintIniSettings(std::ostream& out, const Document& files) {
    out << "INI settings:\n";
    // Two kinds of empty are told apart: no files at all gives (none) below the heading, while a
    // file without sections keeps its own line and gets (no settings) under it.
    if (files.empty()) out << "  (none)\n";
    for (const Document& file : files) {
        out << "  " << file["target"].get<std::string>() << '\n';
        if (file["sections"].empty()) out << "    (no settings)\n";
        for (const Document& section : file["sections"]) {
            out << "    [" << section["name"].get<std::string>() << "]\n";
            // The key's line is printed as the document holds it and is not put together from a
            // name and a value, so its spelling and spacing are the document's.
            for (const Document& key : section["keys"])
                out << "      " << key["line"].get<std::string>() << '\n';
        }
    }
}

// The vector is a copy, so whatever the library call writes into the array stays in this function.
// An empty set is answered at once, without a call.
std::vector<std::string> IniFilesOf(std::vector<RtComponent*> components) {
    if (components.empty()) return {};
    // The buffer starts at 4096 bytes and doubles on overflow: 8192, 16384 and so on up to
    // 16777216 (1 << 24), the thirteenth size. No retry follows that one, which bounds the loop
    // and keeps size far below the int32_t limit.
    for (int32_t size = 4096;; size *= 2) {
        TextBuffer buffer(size);
        int32_t code = ListINIFiles(components.data(), static_cast<int32_t>(components.size()),
                                    buffer.data(), buffer.size());
        if (code == RTPLAN_BUFFER_OVERFLOW && size < (1 << 24)) continue;
        return SplitLines(buffer.Lines());
    }
}

}  // namespace

std::vector<RtStack*> ListStacks(LibrarySession& session, bool all, RtStack** current) {
    RtConfiguration* configuration = session.Configuration();
    // A local takes the current stack so that the library gets a valid address even when the
    // caller passes null for current. It holds what the latest call of the lambda wrote, which is
    // why it is handed on after CallForHandles has returned.
    RtStack* found = nullptr;
    std::vector<RtStack*> stacks = CallForHandles<RtStack>([&](RtStack** array, int32_t count) {
        return ListSoftwareStacks(configuration, &found, array, count, all ? 1 : 0);
    });
    if (current != nullptr) *current = found;
    return stacks;
}

int ListPackagesCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    std::vector<RtComponent*> packages = session.FittingPackages();
    Json list = ComponentsJson(packages);
    context.doc["target"] = TargetJson(session);
    context.doc["packages"] = list;
    if (!context.json) {
        const TargetDescription& t = session.Target();
        // A target counts as given when the processor, the OS or the device group is set.
        // GraphCommand uses the same three fields to decide whether to filter, so change both
        // together.
        if (t.processor.empty() && t.os.empty() && t.deviceGroup.empty()) {
            context.out << packages.size() << " package(s) in the catalogue (no target given):\n";
        } else {
            context.out << packages.size() << " package(s) fit " << TargetText(t) << ":\n";
        }
        Table table({"NAME", "VERSION", "TITLE", "VISIBILITY", "HARDWARE"});
        for (RtComponent* package : packages) {
            ComponentInfo info = LibrarySession::Info(package);
            // The hardware column joins the processors text and the device classes: "p1" with
            // classes "a" and "b" gives "p1,a,b", no processors gives "a,b", and nothing at all
            // gives "any", as no limit is stated.
            std::string hardware = info.processors;
            for (const std::string& deviceClass : info.deviceClasses)
                hardware += (hardware.empty() ? "" : ",") + deviceClass;
            table.Add({info.identity.name, info.identity.version, info.identity.title,
                       info.visibility, hardware.empty() ? "any" : hardware});
        }
        table.Print(context.out);
    }
    return kExitSuccess;
}

int ShowCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    // The argument list must hold a name by now, since front() of an empty vector is undefined.
    const std::string& argument = context.Args().names.front();
    RtComponent* item = nullptr;
    // The catalogue goes first and the installed components second, the opposite of LinkedCommand.
    // A name found in both therefore shows the package here and the component there.
    try {
        item = FindPackage(session, argument);
    } catch (const ToolError&) {
        // Not in the catalogue: an installed component of that name will do.
        item = FindComponentIfAny(session, argument);
        // Rethrows the error of the package lookup, so a name found nowhere is reported in the
        // words of FindPackage. The bare throw has to stay inside the handler; outside of one it
        // would end the program.
        if (item == nullptr) throw;
    }
    ComponentInfo info = LibrarySession::Info(item);
    TextResult featureText =
        CallForText([item](char* buffer, int32_t size) { return GetFeatures(item, buffer, size); });
    std::vector<FeatureLine> features = ParseFeatures(featureText.text);
    std::vector<std::string> iniFiles = IniFilesOf({item});
    // The dependencies with their kinds and bounds, the files and what an install merges into
    // each INI file, as the library reads the package (or the component keeps them).
    const Document details =
        FetchDocument([item](char* out, int32_t size) { return rtplan_package(item, out, size); },
                      "package document");

    Json deps = Json::array();
    Table depTable({"NAME", "VERSION", "TITLE", "KIND", "ACCEPTS"});
    for (const Document& dependency : details["dependencies"]) {
        // Starts from the library's whole entry and adds the accepts text, so a field the library
        // gives reaches the JSON output without a change here, while the table picks five columns.
        // Kind "exact" with version "1.4" adds "exactly 1.4".
        Json entry = dependency;
        const std::string kind = dependency["kind"].get<std::string>();
        const std::string version = dependency["version"].get<std::string>();
        entry["accepts"] = AcceptedVersionsText(kind, version);
        depTable.Add({dependency["name"].get<std::string>(), version,
                      dependency["title"].get<std::string>(), kind, entry["accepts"]});
        deps.push_back(entry);
    }
    // The document is filled after the lookups above have succeeded, so an exception from one of
    // them leaves none of these keys behind.
    context.doc["package"] = InfoJson(info);
    context.doc["dependencies"] = deps;
    context.doc["features"] = FeaturesJson(features);
    context.doc["files"] = details["files"];
    context.doc["iniFiles"] = iniFiles;
    context.doc["iniSettings"] = details["iniSettings"];
    if (context.json) return kExitSuccess;

    std::ostream& out = context.out;
    out << DisplayName(info.identity) << '\n';
    Table fields({"FIELD", "VALUE"});
    fields.Add({"Name", info.identity.name});
    fields.Add(
        {"Version", info.identity.version + (info.versionHidden ? " (hidden from users)" : "")});
    fields.Add({"Visibility", info.visibility});
    fields.Add({"Processors", OrNone(info.processors)});
    // Without device classes Join gives an empty text, which OrNone turns into a dash, so the row
    // is never blank.
    fields.Add({"Device classes", OrNone(Join(info.deviceClasses, ","))});
    fields.Add({"OS", OrNone(OsEntriesText(info.osEntries))});
    fields.Add({"Oldest compatible", OrNone(info.oldestCompatibleVersion)});
    fields.Add({"Abstract", OrNone(info.abstract)});
    fields.Print(out);
    out << "Dependencies:\n";
    depTable.Print(out);
    out << "Features:\n";
    PrintFeatures(out, features, "  ");
    out << "INI files:\n";
    if (iniFiles.empty()) out << "  (none)\n";
    for (const std::string& name : iniFiles) out << "  " << name << '\n';
    PrintIniSettings(out, details["iniSettings"]);
    return kExitSuccess;
}

int StatusCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    std::vector<RtComponent*> components = session.Installed();
    RtStack* current = nullptr;
    // Called for the current stack alone; the list of offered stacks it returns is dropped.
    ListStacks(session, false, &current);
    // The listing for a configuration starts with the catalogue's sections, so their number is the
    // index of the first section the target itself has. With 3 in the catalogue and 5 in the whole
    // listing, indexes 3 and 4 are the target's; with equal numbers the loop does not run and the
    // target has none of its own.
    std::size_t catalogueSections = Sections(nullptr).size();
    std::vector<RtSection*> sections = Sections(session.Configuration());
    std::vector<SectionInfo> targetSections;
    for (std::size_t i = catalogueSections; i < sections.size(); ++i)
        targetSections.push_back(SectionInfoOf(sections[i]));

    context.doc["target"] = TargetJson(session);
    context.doc["configuration"] = session.ConfigurationSource();
    context.doc["components"] = ComponentsJson(components);
    // The key is present in either case, with null for no current stack. Json(nullptr) is spelled
    // out so that both branches of the conditional have the same type.
    context.doc["currentStack"] =
        current == nullptr ? Json(nullptr) : StackJson(LibrarySession::StackInfoOf(current));
    Json sectionList = Json::array();
    for (const SectionInfo& section : targetSections) sectionList.push_back(SectionJson(section));
    context.doc["sections"] = sectionList;
    Json inis = Json::array();
    for (const IniDocument& document : session.IniDocuments()) inis.push_back(document.targetPath);
    context.doc["iniFiles"] = inis;
    // Unlike currentStack, this key is left out when it does not apply. The same two conditions
    // guard the text line below, so keep them alike.
    if (session.HasTargetFolder() && !session.Settings().pendingScript.empty()) {
        context.doc["pendingOsVersion"] = session.Settings().pendingOsVersion;
    }
    // A journal can only be looked for in a target folder, so without one the optional stays empty
    // and neither the JSON key nor the warning appears.
    std::optional<UnfinishedChange> unfinished;
    if (session.HasTargetFolder()) unfinished = FindUnfinishedChange(session.Folder());
    if (unfinished)
        context.doc["unfinishedChange"] = UnfinishedChangeText(*unfinished, session.Folder());
    if (context.json) return kExitSuccess;

    std::ostream& out = context.out;
    if (unfinished) {
        out << "WARNING: " << UnfinishedChangeText(*unfinished, session.Folder())
            << ". What follows may not match the files on the target.\n";
    }
    out << "Target: " << TargetText(session.Target()) << '\n';
    out << "Configuration: "
        << (session.ConfigurationSource().empty() ? std::string("none yet (a new target)")
                                                  : session.ConfigurationSource())
        << '\n';
    if (session.HasTargetFolder() && !session.Settings().pendingScript.empty()) {
        out << "Planned OS update to " << session.Settings().pendingOsVersion << " once "
            << session.Settings().pendingScript << " has run\n";
    }
    out << "Installed components (" << components.size() << "):\n";
    PrintComponents(out, components);
    out << "Current stack: "
        << (current == nullptr ? std::string("none")
                               : StackLabel(LibrarySession::StackInfoOf(current)))
        << '\n';
    out << "Sections:\n";
    // A feature names a package or a section; show its title where one is known.
    std::vector<ComponentInfo> known;
    // Installed components are gathered before the catalogue's packages, and label takes the first
    // match, so the title of what is installed wins over that of a package of the same name.
    // AllPackages is used and not the fitting ones, so that a feature of a package that does not
    // fit still finds its title.
    for (RtComponent* component : components) known.push_back(LibrarySession::Info(component));
    for (RtComponent* package : session.AllPackages())
        known.push_back(LibrarySession::Info(package));
    // Looks in three places: component and package names in any letter case, then the target's
    // section names in exact case, then the bare name. An entry without a title is passed over, so
    // a later one of the same name can still supply it; a feature "abc" shows "Tools" when a known
    // component "ABC" has that title.
    auto label = [&](const std::string& name) {
        for (const ComponentInfo& info : known) {
            if (EqualNoCase(info.identity.name, name) && !info.identity.title.empty())
                return info.identity.title;
        }
        for (const SectionInfo& section : targetSections) {
            if (section.identity.name == name && !section.identity.title.empty())
                return section.identity.title;
        }
        return name;
    };
    Table sectionTable({"NAME", "VERSION", "TITLE", "FEATURES"});
    for (const SectionInfo& section : targetSections) {
        std::vector<std::string> names;
        for (const FeatureLine& feature : section.features) names.push_back(label(feature.name));
        sectionTable.Add({section.identity.name, section.identity.version, section.identity.title,
                          Join(names, ", ")});
    }
    sectionTable.Print(out);
    if (!session.IniDocuments().empty()) {
        out << "INI files read from the target:\n";
        for (const IniDocument& document : session.IniDocuments())
            out << "  " << document.targetPath << '\n';
    }
    return kExitSuccess;
}

int StacksCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    RtStack* current = nullptr;
    std::vector<RtStack*> stacks = ListStacks(session, context.Args().all, &current);
    // Without the all option the first listing already is the offered one and is used again. With
    // it, a second listing is needed to fill the OFFERED column; it passes null for current, so
    // the value from the first call stands.
    std::vector<RtStack*> offered =
        context.Args().all ? ListStacks(session, false, nullptr) : stacks;
    Json list = Json::array();
    Table table({"NAME", "TITLE", "TYPE", "ITEMS", "OFFERED"});
    for (RtStack* stack : stacks) {
        StackInfo info = LibrarySession::StackInfoOf(stack);
        // Compares handles and not names, so it counts on both listings giving the same handle for
        // the same stack.
        bool isOffered = std::find(offered.begin(), offered.end(), stack) != offered.end();
        Json entry = StackJson(info);
        entry["offered"] = isOffered;
        list.push_back(entry);
        table.Add({info.name, StackTitle(info), info.type, std::to_string(info.items.size()),
                   isOffered ? "yes" : "no"});
    }
    context.doc["stacks"] = list;
    context.doc["currentStack"] =
        current == nullptr ? Json(nullptr) : StackJson(LibrarySession::StackInfoOf(current));
    if (!context.json) {
        context.out << (context.Args().all ? "Software stacks in the catalogue:\n"
                                           : "Software stacks offered for the target:\n");
        table.Print(context.out);
        context.out << "Current stack: "
                    << (current == nullptr ? std::string("none")
                                           : StackLabel(LibrarySession::StackInfoOf(current)))
                    << '\n';
    }
    return kExitSuccess;
}

int StackShowCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    // The search runs over the whole catalogue, so a stack that is not offered for the target can
    // be shown too; the second listing serves to say which case it is.
    std::vector<RtStack*> all = ListStacks(session, true, nullptr);
    RtStack* stack = FindStack(all, context.Args().stack);
    std::vector<RtStack*> offered = ListStacks(session, false, nullptr);
    bool isOffered = std::find(offered.begin(), offered.end(), stack) != offered.end();
    StackInfo info = LibrarySession::StackInfoOf(stack);

    // The add-on findings of the stack listing: the valid add-ons, why the others are not,
    // and what the valid ones need.
    RtConfiguration* configuration = session.Configuration();
    std::vector<RtComponent*> addons =
        CallForHandles<RtComponent>([&](RtComponent** array, int32_t count) {
            int32_t valid =
                GetAddonInformation(configuration, stack, array, count, nullptr, 0, nullptr, 0);
            // The returned number is held to the array's capacity, so the handle listing never
            // counts past what the array can hold: 11 valid add-ons with room for 8 are reported
            // as 8. A negative code passes through unchanged.
            return valid > count ? count : valid;
        });
    // The two texts are fetched in a call of their own. The call above passes null and zero for
    // them, and the one below passes null and zero for the array, so each asks just for what it
    // keeps.
    TextBuffer invalidText(kProblemBufferSize);
    TextBuffer needsText(kProblemBufferSize);
    GetAddonInformation(configuration, stack, nullptr, 0, invalidText.data(), invalidText.size(),
                        needsText.data(), needsText.size());
    ProblemContext problemContext;
    problemContext.targetOs = session.Target().os;
    std::vector<ProblemRow> invalid =
        ExplainProblems(ParsePairList(invalidText.Lines()), problemContext);
    std::vector<PairLine> needs = ParsePairList(needsText.Lines());

    Json stackJson = StackJson(info);
    stackJson["offered"] = isOffered;
    context.doc["stack"] = stackJson;
    context.doc["validAddons"] = ComponentsJson(addons);
    context.doc["invalidAddons"] = ProblemsJson(invalid);
    Json needsJson = Json::array();
    for (const PairLine& pair : needs) {
        // Mind the roles: holder goes out as the add-on that is depended on, and needed as the one
        // that depends on it. The table further down pairs them the same way under ADD-ON and
        // NEEDED BY.
        needsJson.push_back(
            Json{{"addon", IdentityJson(pair.holder)}, {"neededBy", IdentityJson(pair.needed)}});
    }
    context.doc["addonNeeds"] = needsJson;
    if (context.json) return kExitSuccess;

    std::ostream& out = context.out;
    out << StackLabel(info) << '\n';
    Table fields({"FIELD", "VALUE"});
    fields.Add({"Type", info.type});
    fields.Add({"Group", OrNone(info.group)});
    fields.Add({"Abstract", OrNone(info.abstract)});
    fields.Add({"Offered for the target", isOffered ? "yes" : "no"});
    fields.Print(out);
    out << "Items:\n";
    Table items({"KIND", "NAME", "VERSION", "TITLE"});
    for (const StackItemText& item : info.items) {
        items.Add({item.kind, item.identity.name, item.identity.version, item.identity.title});
    }
    items.Print(out);
    out << "Valid add-ons:\n";
    PrintComponents(out, addons);
    // This part and the next are left out when empty, while the headings for items and valid
    // add-ons are printed regardless.
    if (!invalid.empty()) {
        out << "Add-ons that cannot be installed with the stack:\n";
        PrintProblemTable(out, invalid);
    }
    if (!needs.empty()) {
        out << "Add-ons other add-ons depend on:\n";
        Table needTable({"ADD-ON", "NEEDED BY"});
        for (const PairLine& pair : needs)
            needTable.Add({DisplayName(pair.holder), DisplayName(pair.needed)});
        needTable.Print(out);
    }
    return kExitSuccess;
}

int LinkedCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    const CommandArgs& args = context.Args();
    // An installed component is preferred unless the caller asked for the package, and the
    // catalogue is the fallback in both cases.
    RtComponent* item = args.asPackage ? nullptr : FindComponentIfAny(session, args.names.front());
    // Has to be noted before the next line may replace item with a package, because the two kinds
    // of handle share one type and cannot be told apart by it afterwards.
    bool isComponent = item != nullptr;
    if (item == nullptr) item = FindPackage(session, args.names.front());

    std::vector<RtComponent*> selectedPackages;
    for (const std::string& name : args.with)
        selectedPackages.push_back(FindPackage(session, name));
    std::vector<RtComponent*> selectedComponents;
    for (const std::string& name : args.without)
        selectedComponents.push_back(FindComponent(session, name));

    // Both arrays are inputs read up to their first null and then rewritten with the
    // results, so each is as large as anything the answer could hold.
    std::size_t room = session.AllPackages().size() + session.Installed().size() +
                       selectedPackages.size() + selectedComponents.size() + 1;
    // Filling with null ends the input list, and the extra 1 in room leaves at least one null
    // after the selection. With 40 packages, 10 installed, one selected package and no selected
    // component, room is 52: one handle, then 51 nulls.
    std::vector<RtComponent*> packages(room, nullptr);
    std::vector<RtComponent*> components(room, nullptr);
    std::copy(selectedPackages.begin(), selectedPackages.end(), packages.begin());
    std::copy(selectedComponents.begin(), selectedComponents.end(), components.begin());
    // One bit per option: requirements with all links gives 1 | 4 = 5, and no option gives 0,
    // which asks for the dependents.
    unsigned int flags =
        (args.requirements ? 1u : 0u) | (args.visibleOnly ? 2u : 0u) | (args.allLinks ? 4u : 0u);
    int32_t code = FindLinkedComponents(item, session.Configuration(), flags, packages.data(),
                                        static_cast<int32_t>(room), components.data(),
                                        static_cast<int32_t>(room));
    // Negative codes are refusals; the exception carries the code itself besides its message, so a
    // caller need not read the text. A value of zero or more is not used as a count, because the
    // results are read up to their first null.
    if (code < 0) {
        throw ToolError(kExitRefused, "the planner refused the question: " + ErrorMessage(code),
                        code);
    }
    auto results = [](const std::vector<RtComponent*>& array) {
        std::vector<RtComponent*> found;
        for (RtComponent* handle : array) {
            if (handle == nullptr) break;
            found.push_back(handle);
        }
        return found;
    };
    std::vector<RtComponent*> linkedPackages = results(packages);
    std::vector<RtComponent*> linkedComponents = results(components);

    ComponentInfo info = LibrarySession::Info(item);
    context.doc["item"] = InfoJson(info);
    context.doc["itemKind"] = isComponent ? "component" : "package";
    context.doc["direction"] = args.requirements ? "requirements" : "dependents";
    context.doc["packages"] = ComponentsJson(linkedPackages, item);
    context.doc["components"] = ComponentsJson(linkedComponents, item);
    if (context.json) return kExitSuccess;

    std::ostream& out = context.out;
    // Word order follows the direction: "What X (installed) needs:" for the requirements of a
    // component, "What needs X (package):" for the dependents of a package.
    out << (args.requirements ? "What " : "What needs ") << DisplayName(info.identity)
        << (isComponent ? " (installed)" : " (package)") << (args.requirements ? " needs" : "")
        << ":\n";
    // The answer holds the item itself; the listing says which row that is.
    out << "Packages:\n";
    PrintComponents(out, linkedPackages, item);
    out << "Installed components:\n";
    PrintComponents(out, linkedComponents, item);
    return kExitSuccess;
}

int GraphCommand(CommandContext& context) {
    LibrarySession& session = context.Session();
    Graph graph;
    // The packages option forces the catalogue graph even when there is a target; without a target
    // it is the one graph that can be drawn.
    if (session.HasTarget() && !context.Args().packagesGraph) {
        graph = TargetGraph(session);
    } else {
        const TargetDescription& t = session.Target();
        bool filtered = !t.processor.empty() || !t.os.empty() || !t.deviceGroup.empty();
        // With no target fields set, the whole catalogue is drawn instead of asking for fitting
        // packages.
        graph = CatalogueGraph(filtered ? session.FittingPackages() : session.AllPackages());
    }
    std::string dot = RenderDot(graph);
    // Plain output is the DOT text alone, with no heading or note, so that it can be piped
    // straight into Graphviz. In JSON output the same text travels as a string beside the nodes
    // and edges.
    if (!context.json) {
        context.out << dot;
        return kExitSuccess;
    }
    Json nodes = Json::array();
    for (const GraphNode& node : graph.nodes) {
        nodes.push_back(Json{{"name", node.id},
                             {"title", node.title},
                             {"versions", node.versions},
                             {"visibility", node.visibility}});
    }
    Json edges = Json::array();
    for (const GraphEdge& edge : graph.edges) {
        edges.push_back(Json{{"from", edge.from}, {"to", edge.to}, {"versions", edge.label}});
    }
    context.doc["graph"] = graph.name;
    context.doc["nodes"] = nodes;
    context.doc["edges"] = edges;
    context.doc["dot"] = dot;
    return kExitSuccess;
}

}  // namespace rtplan::tool
