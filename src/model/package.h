// SPDX-License-Identifier: Apache-2.0
// Package: an installable package as read from a CDF file (catalogue entries
// and the local lists of a configuration file being loaded), with its files.
#ifndef RTPLAN_MODEL_PACKAGE_H
#define RTPLAN_MODEL_PACKAGE_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/component_base.h"
#include "model/dependency.h"
#include "model/handle_registry.h"
#include "model/version.h"

namespace rtplan::model {

// CODEBASE TYPE: absent (Normal), OPTIONAL, SYSTEM.
enum class CodebaseKind : int32_t { Normal = 0, Optional = 1, System = 2 };

// One CODEBASE element: a file the package brings.
struct Codebase {
    std::string fileName;  // FILENAME: host file, relative to the package folder unless absolute
    std::string target;    // TARGET: path on the target (the reader uses FILENAME when absent)
    Version version;
    CodebaseKind kind = CodebaseKind::Normal;
};

// One MERGEINI element that names a file.
struct MergeIniFile {
    std::string fileName;  // FILENAME: the INI file beside the CDF file
    std::string target;    // TARGET: the INI file on the target (reader default "/vtx-rt.ini")
};

// A package. Copies never share dependency objects: each copy clones them.
// The C handle of a package is its ComponentBase address; the handle tag is
// registered for that address (single, non-virtual inheritance: same address).
struct Package : ComponentBase {
    // The base as ComponentBase(name, versionText, visibility, hideVersion), rts
    // as given, every other field empty.
    Package(std::string name, std::string_view versionText, Visibility visibility, std::string rts,
            int32_t hideVersion);
    Package(const Package& other);
    Package(Package&& other) = default;
    Package& operator=(const Package& other);
    Package& operator=(Package&& other) = default;
    ~Package() override;

    std::string folder;  // absolute folder of the CDF file; empty for configuration-file packages
    std::vector<std::unique_ptr<BaseDependency>> dependencies;  // owned, document order
    std::vector<Codebase> codebases;
    std::vector<MergeIniFile> mergeIniFiles;
    std::string rts;  // stack image the package was converted from; empty when absent

    HandleTag handleTag{HandleKind::Package, static_cast<const ComponentBase*>(this)};
};

// Catalogue packages, borrowed (a request, a selection, a result).
using PackageList = std::vector<const Package*>;

}  // namespace rtplan::model

#endif  // RTPLAN_MODEL_PACKAGE_H
