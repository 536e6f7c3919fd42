// SPDX-License-Identifier: Apache-2.0
// Reads a CDF file (package descriptions or a target configuration file) into
// packages, software stacks and sections.
#ifndef RTPLAN_FORMATS_CDF_READER_H
#define RTPLAN_FORMATS_CDF_READER_H

#include <deque>
#include <string>
#include <vector>

#include "formats/cdf_lint.h"
#include "model/package.h"
#include "model/result_code.h"
#include "model/section.h"
#include "model/software_stack.h"

namespace rtplan::formats {

// What one CDF file describes, in document order.
struct CdfContent {
    // Deques, which never move what they hold: growing a vector of packages would copy
    // every one it holds (their moves may throw, as each registers its new address).
    std::deque<model::Package> packages;
    std::deque<model::SoftwareStack> stacks;
    std::vector<model::Section> sections;
    // A SOFTPKG names a stack image (RTS, a host path taken relative to the CDF
    // file's folder) that no longer exists on the host. The read stopped there;
    // the lists hold what came before that SOFTPKG and are not to be taken. The
    // reader leaves the file alone: deleting such a stale description is the
    // caller's decision.
    bool missingStackImage = false;

    // Whether there is nothing to take: a missing stack image, or all three
    // lists empty.
    bool NothingToTake() const {
        return missingStackImage || (packages.empty() && stacks.empty() && sections.empty());
    }
};

// Loads the CDF file at `path` (a host path) and appends every package, stack
// and section it describes to content's lists; nothing is removed from them
// first. Returns Success when the file was read (content.NothingToTake() tells
// whether it held anything); FileIoError when it cannot be loaded (missing,
// unreadable, larger than 1,048,576 bytes); or
// UnsupportedFormatVersion when its "?CDF" VERSION is not lower than 4.0. On
// the two failures content is untouched. Malformed markup is never an error:
// elements that cannot be used are passed over. A SOFTPKG whose CODEBASE or
// MERGEINI FILENAME or TARGET holds a TAB, CR or LF is passed over too (such a
// value would add lines of its own to an action script).
// The path is a C++ string, so the "null path" case of the C interface is
// decided by the callers; an empty path cannot be loaded and gives FileIoError.
// Callers give a fresh content and take it only when there is something to take
// (a file is taken entirely or not at all). Any exception other than
// std::bad_alloc is not expected; std::bad_alloc propagates to the caller's
// exception barrier.
//
// A configuration file describes what a target holds, whatever became of the
// images its packages were converted from: with StackImages::Ignored the RTS
// test is not made and every SOFTPKG is read as written.
//
// With findings given, the reader also appends there what it passed over, with
// the line each thing starts on (formats/cdf_lint.h): why the file could not be
// loaded, a format version it does not read, and what the lint walk finds in a
// file it reads, plus a note when the file gives nothing to take. What is read
// is the same either way.
enum class StackImages { Checked, Ignored };
model::ResultCode ReadCdfFile(const std::string& path, CdfContent& content,
                              ReadFindings* findings = nullptr,
                              StackImages images = StackImages::Checked);

}  // namespace rtplan::formats

#endif  // RTPLAN_FORMATS_CDF_READER_H
