// SPDX-License-Identifier: Apache-2.0
// The process-wide catalogue of the packages, software stacks and sections read
// from CDF files on the host, and the folder scans and file loads that fill it.
#ifndef RTPLAN_CATALOGUE_CATALOGUE_H
#define RTPLAN_CATALOGUE_CATALOGUE_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/package_name_index.h"
#include "model/package.h"
#include "model/result_code.h"
#include "model/section.h"
#include "model/software_stack.h"

namespace rtplan::catalogue {

// Everything the library knows how to install, in load order, without an index.
// It only grows: nothing is removed, replaced or reordered, and the containers
// never move their elements, so pointers to entries stay valid for the life of
// the process. Entries belong to the catalogue (their handle owner is null).
// Not thread-safe; the caller serialises all calls.
class Catalogue {
public:
    // packages and sections empty; stacks holding only the built-in empty stack
    // SoftwareStack(EmptyStackGuid).
    Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // Loads one CDF file (LoadFile) and returns the number of packages gained
    // (0 when the file could not be loaded or held none).
    std::size_t AddPackages(const std::string& path);

    // Scans folder and all its subfolders (ScanFolder) for CDF files, loads each
    // in scan order, and returns the number of packages gained. A file that
    // cannot be loaded does not stop the scan.
    std::size_t FindPackages(const std::string& folder);

    // Reads the CDF file at path and, only when the reader found something to
    // take, appends copies of its packages (with `folder` set to FolderOf(path))
    // and moves its stacks and sections to the ends of the lists. A file naming
    // a stack image that is gone is deleted (it describes software that no
    // longer exists) and nothing is taken from it. Returns the reader's result
    // (formats::ReadCdfFile); FileIoError without reading when the file's
    // absolute folder holds a TAB, CR or LF (its packages would carry that
    // character into action script lines).
    model::ResultCode LoadFile(const std::string& path);

    std::size_t PackageCount() const { return packages.size(); }

    // The packages that match the OS name and the hardware (MatchesOsName first,
    // then MatchesHardware), in list order; visibility plays no part.
    std::vector<const model::Package*> MatchingPackages(std::string_view processor,
                                                        std::string_view deviceClass,
                                                        std::string_view os) const;

    // Visits the packages named name (ignoring case) in list order, through an index that
    // follows the package list as it grows.
    template <typename Visit>
    void ForEachPackageNamed(std::string_view name, Visit&& visit) const {
        nameIndex_.ForEachNamed(packages, name, std::forward<Visit>(visit));
    }

    std::deque<model::Package> packages;
    std::deque<model::SoftwareStack> stacks;
    std::deque<model::Section> sections;

private:
    // LoadFile with the file's absolute folder already resolved (FolderOf(path)).
    model::ResultCode LoadFileFrom(const std::string& path, const std::string& folder);

    // A lookup aid, not part of what the catalogue holds.
    mutable PackageNameIndex nameIndex_;
};

// The one catalogue of the process, created on first use. It is never destroyed,
// so that no static object that outlives it (or is destroyed after it) can see
// it gone; the memory goes back with the process.
Catalogue& TheCatalogue();

// The absolute folder of the file at path: the part up to its last separator
// ("/"; on Windows "\" or "/") or "." when there is none, resolved to an absolute
// path (on POSIX link-free) without a trailing separator except for the root. The
// process's current directory is not changed. When the folder cannot be resolved,
// path is returned as given.
std::string FolderOf(const std::string& path);

// Appends to list the files below folder whose names match pattern (wildcards
// "*" and "?", letters matched ignoring case), each as folder + the host's
// separator + name (none is added when folder ends in a separator; on Windows "\"
// and "/" both count), depth first: the files of a folder, and
// then its subfolders, each in ascending CompareNoCase order of the names (ties
// by plain byte order); so the files of a folder come before the files of its
// subfolders. Folders whose names begin with "." are not entered, and a folder
// reached again (same device and inode, through a symbolic link) is entered
// only once. A folder that cannot be listed adds nothing. An empty folder string
// or an empty pattern adds nothing (an empty folder is not taken as the root).
void ScanFolder(const std::string& folder, std::string_view pattern,
                std::vector<std::string>& list);

// True when name matches pattern: "*" stands for any run of bytes, "?" for one
// byte, ASCII letters compare ignoring case.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

}  // namespace rtplan::catalogue

#endif  // RTPLAN_CATALOGUE_CATALOGUE_H
