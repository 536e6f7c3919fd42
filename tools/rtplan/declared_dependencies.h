// SPDX-License-Identifier: Apache-2.0
// The dependencies as the catalogue's CDF files declare them, with how strictly each asks
// for its version (TYPE): the library's descriptions name a dependency's identity only,
// and `show` tells the user which versions a dependency accepts.
#ifndef RTPLAN_TOOLS_RTPLAN_DECLARED_DEPENDENCIES_H
#define RTPLAN_TOOLS_RTPLAN_DECLARED_DEPENDENCIES_H

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rtplan::tool {

// TYPE "EXACT", "STRICT", or anything else (loose).
enum class DependencyKind { Loose, Strict, Exact };

struct DeclaredDependency {
    std::string package;  // NAME of the package that declares it (a GUID upper-cased)
    std::string packageVersion;
    std::string name;  // NAME of the package it asks for (a GUID upper-cased)
    std::string version;
    DependencyKind kind = DependencyKind::Loose;
};

// Every DEPENDENCY of every package SOFTPKG in one CDF text, in file order. Comments,
// CDATA sections and processing instructions are passed over; markup that does not parse
// ends the reading with what was found so far.
std::vector<DeclaredDependency> ReadDeclaredDependencies(std::string_view cdfText);

// The same for CDF files: each file, and each file named *.cdf (any letter case) below each
// folder. Files that cannot be read give nothing.
std::vector<DeclaredDependency> ReadDeclaredDependencies(
    const std::vector<std::filesystem::path>& folders,
    const std::vector<std::filesystem::path>& files);

// "loose", "strict", "exact".
const char* DependencyKindWord(DependencyKind kind);

// Which versions the dependency accepts, in words: "3.2 or later", "exactly 1.4",
// "5.0 or one compatible with it".
std::string AcceptedVersionsText(DependencyKind kind, const std::string& version);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_DECLARED_DEPENDENCIES_H
