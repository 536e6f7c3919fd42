// Reads a CDF file (package descriptions or a target configuration file) into
// packages, software stacks and sections.
#ifndef RTPLAN_FORMATS_CDF_READER_H
#define RTPLAN_FORMATS_CDF_READER_H

#include <string>
#include <vector>

#include "model/package.h"
#include "model/section.h"
#include "model/software_stack.h"

namespace rtplan::formats {

// Loads the CDF file at `path` (a host path) and appends, in document order,
// every package, stack and section it describes to the three lists; nothing is
// removed from them first. Returns:
//    0   the file was read and at least one of the three lists is non-empty;
//    1   the file was read and all three lists are empty afterwards, or a
//        SOFTPKG names a stack image (RTS) that no longer exists on the host, in
//        which case the CDF file itself has been deleted and the lists may hold
//        what was read before that SOFTPKG (callers discard them);
//   -8   (model::ResultCode::FileIoError) the file cannot be loaded: missing,
//        unreadable, larger than 1,048,576 bytes, or out of memory;
//   -11  (model::ResultCode::UnsupportedFormatVersion) its "?CDF" VERSION is not
//        lower than 4.0.
// On -8 and -11 the lists are untouched. Malformed markup is never an error:
// elements that cannot be used are passed over. A SOFTPKG whose CODEBASE or
// MERGEINI FILENAME or TARGET holds a TAB, CR or LF is passed over too (such a
// value would add lines of its own to an action script).
// The path is a C++ string, so the "null path" case of the C interface (-1,
// model::ResultCode::InvalidArguments) is decided by the callers; an empty path
// cannot be loaded and gives -8.
// Callers give fresh empty lists and take them only on 0 (a file is taken
// entirely or not at all). Any exception other than std::bad_alloc is not
// expected; std::bad_alloc propagates to the caller's exception barrier.
int ReadCdfFile(const std::string& path, std::vector<model::Package>& packages,
                std::vector<model::SoftwareStack>& stacks, std::vector<model::Section>& sections);

}  // namespace rtplan::formats

#endif  // RTPLAN_FORMATS_CDF_READER_H
