// SPDX-License-Identifier: Apache-2.0
// SHA-256 digests of texts and host files (libcrypto), written as 64 lower-case hex digits;
// plan files record them to tell whether what a plan was made from has changed since.
#ifndef RTPLAN_TOOLS_RTPLAN_SHA256_H
#define RTPLAN_TOOLS_RTPLAN_SHA256_H

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rtplan::tool {

std::string Sha256OfText(std::string_view text);

// The digest of a host file's bytes; nullopt with the failure text in problem when the
// file cannot be read.
std::optional<std::string> Sha256OfFile(const std::filesystem::path& path, std::string& problem);

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_SHA256_H
