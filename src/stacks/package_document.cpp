// SPDX-License-Identifier: Apache-2.0
// The "package" document of one package or installed component.
#include "stacks/package_document.h"

#include <cctype>
#include <memory>
#include <string>

#include "catalogue/feature_queries.h"
#include "formats/cdf_words.h"
#include "formats/ini_data.h"
#include "formats/ini_entry.h"
#include "model/component.h"
#include "model/file_record.h"
#include "model/package.h"
#include "resolve/decision_trace.h"

namespace rtplan::stacks {

namespace {

// "visible", "hidden", "system", as the description text writes it.
std::string VisibilityWord(model::Visibility visibility) {
    // The word is shared with the formats code and only its case is changed here. The cast to
    // unsigned char is needed because tolower is undefined for negative char values.
    std::string word = formats::VisibilityWord(visibility);
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

const char* CodebaseKindWord(model::CodebaseKind kind) {
    switch (kind) {
        case model::CodebaseKind::Optional:
            return "optional";
        case model::CodebaseKind::System:
            return "system";
        case model::CodebaseKind::Normal:
            // Normal leaves the switch and shares the final return, which also gives a value
            // outside the enumeration a word.
            break;
    }
    return "normal";
}

// The description fields in the shape of the tool's `show --json`.
Json FieldsJson(const model::ComponentBase& item) {
    // Stays an empty array, not null, when the item names no OS.
    Json os = Json::array();
    for (const model::Identity& entry : item.osEntries)
        os.push_back(Json{{"name", entry.name}, {"version", entry.version.text()}});
    // The braces become a JSON object because every element is a pair that starts with a string.
    // Keys keep the order written here, as Json is an ordered_json. Only a hideVersion of exactly
    // 1 is reported as hidden.
    return Json{{"name", item.identity.name},
                {"version", item.identity.version.text()},
                {"title", item.identity.title},
                {"visibility", VisibilityWord(item.visibility)},
                {"processors", item.processors},
                {"deviceClasses", item.deviceClasses},
                {"os", os},
                {"abstract", item.abstract},
                {"versionHidden", item.hideVersion == 1},
                {"oldestCompatibleVersion", item.oldestCompatibleVersion.text()}};
}

Json FeaturesJson(const std::vector<model::Feature>& features) {
    Json list = Json::array();
    for (const model::Feature& feature : features) {
        list.push_back(Json{{"name", feature.identity.name},
                            {"version", feature.identity.version.text()},
                            {"select", catalogue::SelectWord(feature.select)}});
    }
    return list;
}

// Adds dependencies, features and files to document but returns the INI settings, so that
// PackageDocument places them last for both kinds of item. The settings are copied into Json
// within the return statement, so nothing refers to the temporary component afterwards.
Json PackageParts(const model::Package& package, Json& document) {
    Json dependencies = Json::array();
    for (const auto& dependency : package.dependencies)
        dependencies.push_back(DependencyJson(resolve::TraceDependency(*dependency)));
    document["dependencies"] = dependencies;
    document["features"] = FeaturesJson(package.features);
    Json files = Json::array();
    for (const model::Codebase& codebase : package.codebases) {
        files.push_back(Json{{"target", codebase.target},
                             {"fileName", codebase.fileName},
                             {"version", codebase.version.text()},
                             {"kind", CodebaseKindWord(codebase.kind)}});
    }
    document["files"] = files;
    // What an install merges: the inline data and the named files, read the same way.
    return IniSettingsJson(formats::ComponentWithIniFiles(package)->mergedIni);
}

// The counterpart of PackageParts for an installed component, and it must write the same keys in
// the same order. Dependencies are reached through the links and show what was asked for, not
// which component satisfies it.
Json ComponentParts(const model::Component& component, Json& document) {
    Json dependencies = Json::array();
    for (const model::DependencyLink& link : component.links)
        dependencies.push_back(DependencyJson(resolve::TraceDependency(*link.dependency)));
    document["dependencies"] = dependencies;
    document["features"] = FeaturesJson(component.features);
    // The configuration's file records: the host file and the kind are not kept there.
    Json files = Json::array();
    // fileName and kind are written as null instead of being left out, so an entry has the same
    // four keys as one made from a package.
    for (const model::FileRecord* record : component.fileRecords) {
        files.push_back(Json{{"target", record->targetPath},
                             {"fileName", nullptr},
                             {"version", record->version.text()},
                             {"kind", nullptr}});
    }
    document["files"] = files;
    // Uses the settings the component already holds; no INI file is read again for it.
    return IniSettingsJson(component.mergedIni);
}

}  // namespace

// Turns the nested documents, sections and keys into arrays of the same order. Arrays are used
// rather than objects keyed by name, so entries with the same name all stay in the output.
Json IniSettingsJson(const model::IniEntryList& list) {
    Json documents = Json::array();
    for (const model::IniEntry& entry : list) {
        Json sections = Json::array();
        for (const model::IniSection& section : entry.content.sections) {
            Json keys = Json::array();
            for (const model::IniKey& key : section.keys) {
                // Gives the key both in parts and as the single line that KeyLine forms from it,
                // so a reader need not rebuild the text.
                keys.push_back(Json{{"name", key.name},
                                    {"values", key.values},
                                    {"closed", key.closed},
                                    {"line", formats::KeyLine(key)}});
            }
            sections.push_back(Json{{"name", section.name}, {"keys", keys}});
        }
        documents.push_back(Json{{"target", entry.name}, {"sections", sections}});
    }
    return documents;
}

Json PackageDocument(const model::ComponentBase& item) {
    Json document = DocumentHead("package");
    document["package"] = FieldsJson(item);
    // The pointer form of dynamic_cast yields null for anything but a Package, and that null is
    // what marks the item as installed.
    const auto* package = dynamic_cast<const model::Package*>(&item);
    document["installed"] = package == nullptr;
    // The reference form throws std::bad_cast when item is neither a Package nor a Component. The
    // chosen function fills document before iniSettings is added below, which fixes the key order.
    Json ini = package != nullptr
                   ? PackageParts(*package, document)
                   : ComponentParts(dynamic_cast<const model::Component&>(item), document);
    document["iniSettings"] = ini;
    return document;
}

}  // namespace rtplan::stacks
