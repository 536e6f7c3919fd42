// SPDX-License-Identifier: Apache-2.0
// Buffers for the library's text conventions and the messages of its result codes.
#include "library_calls.h"

#include <cstring>

namespace rtplan::tool {

namespace {

std::string LinesOf(const char* data, std::size_t size) {
    // The search is limited to size because the data need not hold a NUL; without one the whole
    // buffer is taken as text.
    const char* end = static_cast<const char*>(std::memchr(data, '\0', size));
    std::string text(data, end == nullptr ? size : static_cast<std::size_t>(end - data));
    std::size_t lastLine = text.rfind('\n');
    // What follows the last line feed is taken for padding: "a\nb\n" with trailing spaces gives
    // "a\nb\n", and a text without a line feed gives an empty string.
    text.resize(lastLine == std::string::npos ? 0 : lastLine + 1);
    return text;
}

}  // namespace

TextResult CallForText(const std::function<int32_t(char*, int32_t)>& fill) {
    int32_t size = 4096;
    while (true) {
        // Padded text needs size + 1 bytes; the export fills and terminates them itself.
        std::vector<char> buffer(static_cast<std::size_t>(size) + 1, ' ');
        int32_t code = fill(buffer.data(), size);
        // Each retry starts with a fresh buffer, so nothing of a cut-off attempt remains. The size
        // doubles from 4096 up to 1 << 26; an overflow at that size is returned to the caller as
        // the code.
        if (code == RTPLAN_BUFFER_OVERFLOW && size < (1 << 26)) {
            size *= 2;
            continue;
        }
        TextResult result;
        result.code = code;
        result.text = LinesOf(buffer.data(), buffer.size());
        return result;
    }
}

// One byte more than size is allocated and kept as the closing NUL. size() leaves it out, so an
// export told that size does not reach the terminator, and Raw() finds an end.
TextBuffer::TextBuffer(int32_t size, char fill) : bytes_(static_cast<std::size_t>(size) + 1, fill) {
    bytes_.back() = '\0';
}

std::string TextBuffer::Lines() const { return LinesOf(bytes_.data(), bytes_.size()); }

std::string TextBuffer::Raw() const { return std::string(bytes_.data()); }

std::string ErrorMessage(int32_t code) {
    if (code == RTPLAN_ADDON_NOT_IN_STACK)
        return "A requested add-on is not among the stack's valid add-ons.";
    if (code == RTPLAN_INTERNAL_ERROR) return "Internal failure inside the library.";
    char buffer[256] = {};
    // The size passed is 255, one less than the zeroed buffer, so the last byte remains a
    // terminator.
    ErrorLookup(code, buffer, static_cast<int32_t>(sizeof buffer - 1));
    return buffer;
}

std::string CodeName(int32_t code) {
    switch (code) {
        case RTPLAN_OK:
            return "Success";
        case RTPLAN_INVALID_ARGUMENTS:
            return "InvalidArguments";
        case RTPLAN_HAS_DEPENDENTS:
            return "HasDependents";
        case RTPLAN_DUPLICATE_COMPONENT:
            return "DuplicateComponent";
        case RTPLAN_MISSING_REQUIRED:
            return "MissingRequired";
        case RTPLAN_WRONG_DEVICE:
            return "WrongDevice";
        case RTPLAN_WRONG_OS:
            return "WrongOs";
        case RTPLAN_OS_UPDATE_REQUIRED:
            return "OsUpdateRequired";
        case RTPLAN_FILE_IO_ERROR:
            return "FileIoError";
        case RTPLAN_CORRUPT_CONFIGURATION:
            return "CorruptConfiguration";
        case RTPLAN_BUFFER_OVERFLOW:
            return "BufferOverflow";
        case RTPLAN_UNSUPPORTED_FORMAT_VERSION:
            return "UnsupportedFormatVersion";
        case RTPLAN_INVALID_STACK:
            return "InvalidStack";
        case RTPLAN_INCOMPLETE_STACK:
            return "IncompleteStack";
        case RTPLAN_STACK_MISSING_PACKAGES:
            return "StackMissingPackages";
        case RTPLAN_ADDON_NOT_VALID:
            return "AddonNotValid";
        case RTPLAN_ADDON_NOT_IN_STACK:
            return "AddonNotInStack";
        case RTPLAN_INTERNAL_ERROR:
            return "InternalError";
        default:
            // Exports that return a count use positive values for it, so a positive value without
            // a case of its own is named as a count and not as an error.
            return code > 0 ? "Count" : "Unknown";
    }
}

}  // namespace rtplan::tool
