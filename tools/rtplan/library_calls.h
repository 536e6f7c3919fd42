// SPDX-License-Identifier: Apache-2.0
// The caller's side of the library's buffer conventions: padded text grown until it fits,
// handle arrays grown until nothing is cut off, script paths and error messages.
#ifndef RTPLAN_TOOLS_RTPLAN_LIBRARY_CALLS_H
#define RTPLAN_TOOLS_RTPLAN_LIBRARY_CALLS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtplan.h"

namespace rtplan::tool {

// The result of an export that delivered padded text: its return value and the text
// without the padding.
struct TextResult {
    int32_t code = 0;
    std::string text;
};

// Calls fill(buffer, size) with a space-filled, NUL-terminated buffer, doubling the size
// while it returns RTPLAN_BUFFER_OVERFLOW. Only for exports that change nothing.
TextResult CallForText(const std::function<int32_t(char*, int32_t)>& fill);

// Calls fill(array, count) for an export with the overflow or truncate convention,
// doubling count while the array comes back full (so nothing was cut off). Returns the
// handles written; code receives the last return value (a count or a negative code).
template <typename Handle>
std::vector<Handle*> CallForHandles(const std::function<int32_t(Handle**, int32_t)>& fill,
                                    int32_t* code = nullptr);

// A buffer for text an export writes as it is given (pair lists, raw text): size bytes of
// spaces followed by a NUL, so pair-list lines come out separated by line feeds.
class TextBuffer {
public:
    explicit TextBuffer(int32_t size, char fill = ' ');
    char* data() { return bytes_.data(); }
    int32_t size() const { return static_cast<int32_t>(bytes_.size() - 1); }
    // The text up to the first NUL, cut after its last line feed: the lines written into
    // a space-filled buffer without the padding.
    std::string Lines() const;
    // The text up to the first NUL (raw text into a zero-filled buffer).
    std::string Raw() const;

private:
    std::vector<char> bytes_;
};

// Size used for problem lists and script paths of calls that change the configuration
// (they cannot be repeated with a larger buffer).
inline constexpr int32_t kProblemBufferSize = 1 << 20;
inline constexpr int32_t kScriptBufferSize = 1 << 16;

// The library's message for code (ErrorLookup), or the tool's own text for the codes that
// have none.
std::string ErrorMessage(int32_t code);

// The name of a result code ("MissingRequired"), "Success" for 0.
std::string CodeName(int32_t code);

// ------------------------------------------------------------------------------------------

template <typename Handle>
std::vector<Handle*> CallForHandles(const std::function<int32_t(Handle**, int32_t)>& fill,
                                    int32_t* code) {
    int32_t count = 64;
    while (true) {
        std::vector<Handle*> handles(static_cast<std::size_t>(count), nullptr);
        int32_t result = fill(handles.data(), count);
        bool full = result == RTPLAN_BUFFER_OVERFLOW || result == count;
        if (full && count < (1 << 24)) {
            count *= 2;
            continue;
        }
        if (code != nullptr) *code = result;
        handles.resize(result > 0 ? static_cast<std::size_t>(result) : 0);
        return handles;
    }
}

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_LIBRARY_CALLS_H
