// SPDX-License-Identifier: Apache-2.0
// Test-only reference look-ups of a configuration: straight walks over its lists, as they
// were before the lists got indexes; the indexed look-ups are compared with them.
#ifndef RTPLAN_TESTS_ORACLE_ORACLE_LOOKUPS_H
#define RTPLAN_TESTS_ORACLE_ORACLE_LOOKUPS_H

#include <string>
#include <string_view>

#include "model/compare_no_case.h"
#include "target/configuration.h"

namespace rtplan::oracle {

// The installed component named name ignoring case; of several, the one added last.
inline const model::Component* FindInstalled(const target::Configuration& configuration,
                                             std::string_view name) {
    const auto& installed = configuration.Installed();
    for (auto it = installed.rbegin(); it != installed.rend(); ++it) {
        if (model::EqualNoCase((*it)->identity.name, name)) return it->get();
    }
    return nullptr;
}

// The first file record of this target path.
inline const model::FileRecord* FindFileRecord(const target::Configuration& configuration,
                                               const std::string& targetPath) {
    for (const auto& record : configuration.Files()) {
        if (record->targetPath == targetPath) return record.get();
    }
    return nullptr;
}

}  // namespace rtplan::oracle

#endif  // RTPLAN_TESTS_ORACLE_ORACLE_LOOKUPS_H
