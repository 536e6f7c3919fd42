// SPDX-License-Identifier: Apache-2.0
// ComponentBase: the fields that catalogue packages and installed components
// share (one SOFTPKG description), and the hardware and OS-name tests on them.
#ifndef RTPLAN_MODEL_COMPONENT_BASE_H
#define RTPLAN_MODEL_COMPONENT_BASE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/feature.h"
#include "model/identity.h"
#include "model/ini_document.h"
#include "model/version.h"

namespace rtplan::model {

// SOFTPKG TYPE: VISIBLE (or absent), HIDDEN, SYSTEM.
enum class Visibility : int32_t { Visible = 0, Hidden = 1, System = 2 };

// Base of Package and Component. Its only virtual operation is the destructor;
// code holding a ComponentBase finds the kind with dynamic_cast. Not itself a
// C handle: the derived classes carry the handle tag.
struct ComponentBase {
    ComponentBase() = default;
    // identity = (name, Version(versionText), empty title); every other field empty.
    ComponentBase(std::string name, std::string_view versionText, Visibility visibility,
                  int32_t hideVersion);
    ComponentBase(const ComponentBase&) = default;
    ComponentBase(ComponentBase&&) = default;
    ComponentBase& operator=(const ComponentBase&) = default;
    ComponentBase& operator=(ComponentBase&&) = default;
    virtual ~ComponentBase();

    // True when the component runs on this hardware: it names no processor and
    // no device class; or both arguments are empty; or the upper-cased processor
    // is non-empty and a substring of `processors`; or the upper-cased device
    // class is non-empty and equals one of `deviceClasses`.
    bool MatchesHardware(std::string_view processor, std::string_view deviceClass) const;
    // True when osName is empty, or there are no OS entries, or one entry's name
    // equals osName ignoring case. OS versions are not looked at.
    bool MatchesOsName(std::string_view osName) const;

    Visibility visibility = Visibility::Visible;
    int32_t hideVersion = 0;  // HIDEVERSION: 0 (NO or absent), 1 (YES)
    std::vector<Feature> features;
    Identity identity;  // NAME, VERSION and the TITLE element
    std::string abstract;
    Version oldestCompatibleVersion;  // empty text when the attribute is absent
    Version compatibility;            // the reader sets it to VERSION when absent
    // INI content to merge into target INI files, by normalised target path.
    IniEntryList mergedIni;
    std::vector<Identity> osEntries;         // name = OS VALUE, version = OSVERSION VALUE
    std::string processors;                  // PROCESSOR VALUEs upper-cased, joined by ","
    std::vector<std::string> deviceClasses;  // DEVICECLASS VALUEs upper-cased
};

// Packages or installed components, borrowed.
using ItemList = std::vector<const ComponentBase*>;

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_COMPONENT_BASE_H
