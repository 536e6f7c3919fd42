// SPDX-License-Identifier: Apache-2.0
// The shared part of packages and components and its hardware and OS-name tests.
#include "model/component_base.h"

#include <utility>

#include "model/compare_no_case.h"

namespace rtplan::model {

ComponentBase::ComponentBase(std::string name, std::string_view versionText, Visibility visibility,
                             int32_t hideVersion)
    : visibility(visibility),
      hideVersion(hideVersion),
      identity{std::move(name), Version(versionText), {}} {}

ComponentBase::~ComponentBase() = default;

bool ComponentBase::MatchesHardware(std::string_view processor,
                                    std::string_view deviceClass) const {
    if (processors.empty() && deviceClasses.empty()) {
        return true;  // runs on any hardware
    }
    if (processor.empty() && deviceClass.empty()) {
        return true;  // no hardware to test against
    }
    // A plain substring search of the joined list: a part of a longer name, or a
    // text spanning the "," between two names, matches too.
    std::string wantedProcessor = ToUpperAscii(processor);
    if (!wantedProcessor.empty() && processors.find(wantedProcessor) != std::string::npos) {
        return true;
    }
    std::string wantedClass = ToUpperAscii(deviceClass);
    if (!wantedClass.empty()) {
        for (const std::string& listed : deviceClasses) {
            if (listed == wantedClass) {
                return true;
            }
        }
    }
    return false;
}

bool ComponentBase::MatchesOsName(std::string_view osName) const {
    if (osName.empty() || osEntries.empty()) {
        return true;
    }
    for (const Identity& entry : osEntries) {
        if (EqualNoCase(entry.name, osName)) {
            return true;
        }
    }
    return false;
}

}  // namespace rtplan::model
