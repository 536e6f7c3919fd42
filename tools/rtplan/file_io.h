// SPDX-License-Identifier: Apache-2.0
// Host file operations of the tool that must not leave half-written files behind: writes
// beside the destination renamed into place, fsync of files and folders, and the text of
// an I/O failure (the operation, the path and the system's error text).
#ifndef RTPLAN_TOOLS_RTPLAN_FILE_IO_H
#define RTPLAN_TOOLS_RTPLAN_FILE_IO_H

#include <filesystem>
#include <string>
#include <string_view>

namespace rtplan::tool {

// "write /a/b failed: No space left on device" for operation "write", path and errnum.
std::string IoFailure(std::string_view operation, const std::filesystem::path& path, int errnum);

// Flushes a folder's entries (after a rename, create or remove inside it) to the disk.
// False with the failure text in problem.
bool SyncFolder(const std::filesystem::path& folder, std::string& problem);

// Writes text to path through a hidden file beside it that is flushed and then renamed
// over path, so path holds either its old or its new content. The new file gets mode.
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view text,
                        std::string& problem, unsigned mode = 0644);

// Copies the bytes of the open descriptor from into the open descriptor to and flushes
// to. False with the failure text (naming toPath, or fromPath for a failed read).
bool CopyDescriptor(int from, const std::filesystem::path& fromPath, int to,
                    const std::filesystem::path& toPath, std::string& problem);

// The current time as 2026-01-31T12:00:00Z, for records the tool writes.
std::string UtcTimestamp();

// Reads a whole host file; false with the failure text in problem.
bool ReadFileText(const std::filesystem::path& path, std::string& text, std::string& problem);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_FILE_IO_H
