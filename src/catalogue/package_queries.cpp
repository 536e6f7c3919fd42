// SPDX-License-Identifier: Apache-2.0
// Text descriptions of one package or component.
#include "catalogue/package_queries.h"

namespace rtplan::catalogue {

namespace {

const char* VisibilityWord(model::Visibility visibility) {
    switch (visibility) {
        case model::Visibility::Visible:
            return "visible";
        case model::Visibility::Hidden:
            return "hidden";
        case model::Visibility::System:
            return "system";
    }
    return "";
}

const char* HideVersionWord(int32_t hideVersion) {
    if (hideVersion == 0) return "version_visible";
    if (hideVersion == 1) return "version_hidden";
    return "";
}

}  // namespace

std::string ComponentInfoText(const model::ComponentBase& component) {
    std::string text;
    text += component.identity.name;
    text += '\n';
    text += component.identity.title;
    text += '\n';
    text += component.identity.version.text();
    text += '\n';
    text += component.processors;
    text += '\n';
    for (std::size_t i = 0; i < component.osEntries.size(); ++i) {
        if (i > 0) text += ',';
        text += component.osEntries[i].name;
        text += ' ';
        text += component.osEntries[i].version.text();
    }
    text += '\n';
    text += VisibilityWord(component.visibility);
    text += '\n';
    text += component.abstract;
    text += '\n';
    for (std::size_t i = 0; i < component.deviceClasses.size(); ++i) {
        if (i > 0) text += ',';
        text += component.deviceClasses[i];
    }
    text += '\n';
    text += HideVersionWord(component.hideVersion);
    text += '\n';
    text += component.oldestCompatibleVersion.text();
    text += '\n';
    return text;
}

model::ConflictSet DependencyPairs(const model::Package& package) {
    model::ConflictSet pairs;
    for (const auto& dependency : package.dependencies)
        pairs.Insert(&package, dependency->identity);
    return pairs;
}

}  // namespace rtplan::catalogue
