// SPDX-License-Identifier: Apache-2.0
// Packages: construction and copies that clone their dependencies.
#include "model/package.h"

#include <utility>

namespace rtplan::model {

namespace {

std::vector<std::unique_ptr<BaseDependency>> CloneAll(
    const std::vector<std::unique_ptr<BaseDependency>>& source) {
    std::vector<std::unique_ptr<BaseDependency>> copies;
    copies.reserve(source.size());
    for (const std::unique_ptr<BaseDependency>& dependency : source) {
        if (dependency) {
            copies.push_back(dependency->Clone());
        }
    }
    return copies;
}

}  // namespace

Package::Package(std::string name, std::string_view versionText, Visibility visibility,
                 std::string rts, int32_t hideVersion)
    : ComponentBase(std::move(name), versionText, visibility, hideVersion), rts(std::move(rts)) {}

Package::Package(const Package& other)
    : ComponentBase(other),
      folder(other.folder),
      dependencies(CloneAll(other.dependencies)),
      codebases(other.codebases),
      mergeIniFiles(other.mergeIniFiles),
      rts(other.rts),
      handleTag(other.handleTag) {}

Package& Package::operator=(const Package& other) {
    if (this == &other) {
        return *this;
    }
    // Everything that can fail is built first, so a failure leaves *this unchanged
    // except for the base fields.
    std::vector<std::unique_ptr<BaseDependency>> clones = CloneAll(other.dependencies);
    std::vector<Codebase> newCodebases = other.codebases;
    std::vector<MergeIniFile> newMergeIniFiles = other.mergeIniFiles;
    std::string newFolder = other.folder;
    std::string newRts = other.rts;
    ComponentBase::operator=(other);
    folder = std::move(newFolder);
    dependencies = std::move(clones);
    codebases = std::move(newCodebases);
    mergeIniFiles = std::move(newMergeIniFiles);
    rts = std::move(newRts);
    return *this;
}

Package::~Package() = default;

}  // namespace rtplan::model
