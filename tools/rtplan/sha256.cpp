// SPDX-License-Identifier: Apache-2.0
// SHA-256 through libcrypto's EVP digest interface.
#include "sha256.h"

#include <openssl/evp.h>

#include "file_io.h"

namespace rtplan::tool {

// Builds the hex text from the digest bytes, high half first, so a byte 0xa5 becomes "a5" and the
// 32 bytes of SHA-256 become 64 digits.
std::string Sha256OfText(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0f];
    }
    return hex;
}

// Holds the whole file in memory while hashing; an empty file still has a digest.
std::optional<std::string> Sha256OfFile(const std::filesystem::path& path, std::string& problem) {
    std::string text;
    if (!ReadFileText(path, text, problem)) return std::nullopt;
    return Sha256OfText(text);
}

}  // namespace rtplan::tool
