// SPDX-License-Identifier: Apache-2.0
// Start-up conversion of stack images: once per process, the conversion utility below the
// image folder is run and the image folder and the utility's output folder are scanned.
#ifndef RTPLAN_INTERFACE_STARTUP_H
#define RTPLAN_INTERFACE_STARTUP_H

#include <cstddef>

#include "platform/host_services.h"

namespace rtplan::catalogue {
class Catalogue;
}

namespace rtplan::interface {

#ifndef _WIN32
// Where the POSIX host names the folders (platform::PosixHostServices reads them).
using platform::kDataFolderVariable;
using platform::kDefaultDataFolder;
using platform::kImageFolderVariable;
#endif

// An image folder longer than this is not used at all.
inline constexpr std::size_t kMaxImageFolderLength = 255;
// Below the data folder, and below the image folder, written with "/"; the host's own
// separator takes its place, and the utility gets the host's program suffix (".exe" on
// Windows).
inline constexpr char kOutputFolderPart[] = "Vantorix/kestrel";
inline constexpr char kUtilityPart[] = "Utilities/kestrel/kestrel";

// The conversion itself, through the active host services (platform::Host()); "/"
// below stands for the host's separator (platform::kPathSeparator, a backslash on Windows):
// 1. The image folder is HostServices::ImageFolder() ($RTPLAN_IMAGE_FOLDER on POSIX,
//    the registry value on Windows); none, empty or longer than 255 bytes: nothing is
//    converted or scanned.
// 2. The output folder is HostServices::MachineDataFolder() ($RTPLAN_DATA_FOLDER when
//    set and not empty, else "/var/lib"; on Windows the common application-data folder)
//    with "/Vantorix/kestrel" appended (no "/" doubled); it is created with its parents,
//    a failure ignored. When the host has no such folder at all, there is no output
//    folder: the utility, which would have nowhere to write, is not started and only the
//    image folder is scanned.
// 3. The utility, the image folder plus "/" (unless it ends in one) plus
//    "Utilities/kestrel/kestrel", is started with exactly the arguments "kestrel", "-r",
//    the image folder as read in double quotes and the output folder in double quotes
//    (no shell), and waited for; whether it starts and how it ends is ignored, so CDF
//    files of earlier runs are loaded all the same.
// 4. The image folder and then the output folder are scanned into catalogue as
//    FindPackages scans, so the image folder's packages come first.
// May throw std::bad_alloc; nothing else escapes.
void RunStartupConversion(catalogue::Catalogue& catalogue);

// Runs RunStartupConversion on the process's catalogue the first time it is called in
// the process and does nothing afterwards. The C wrapper calls it at the start of every
// export, so the work is complete before the first export does its own; a host that
// loads the library without calling it starts no process (on Windows the library's
// process-attach notification calls it, so there the work is done at load). Any failure,
// memory exhaustion included, is swallowed: the conversion never makes a call fail.
void EnsureStartupDone() noexcept;

}  // namespace rtplan::interface

#endif  // RTPLAN_INTERFACE_STARTUP_H
