// SPDX-License-Identifier: Apache-2.0
// Line-end handling shared by the host implementations: CR LF joined on reading, LF
// written as CR LF, and the test for characters that would break a line-based file.
#ifndef RTPLAN_PLATFORM_LINE_ENDS_H
#define RTPLAN_PLATFORM_LINE_ENDS_H

#include <cstddef>
#include <string>
#include <string_view>

namespace rtplan::platform {

// Joins each CR LF pair into one LF in place, as a text-mode read does; a CR standing
// alone stays, and every other byte (0x1A included) is kept as it is.
void JoinCrLf(std::string& text);

// True when text holds a TAB, CR or LF.
bool HoldsLineBreakOrTab(std::string_view text);

// Hands text to write(const char* data, std::size_t size) -> bool in runs between line
// feeds, each LF as CR LF, so that no second copy of the text is made. False as soon as
// write returns false.
template <typename Write>
bool WriteWithCrLf(std::string_view text, Write&& write) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        if (end > start && !write(text.data() + start, end - start)) return false;
        if (lf == std::string_view::npos) break;
        if (!write("\r\n", 2)) return false;
        start = lf + 1;
    }
    return true;
}

}  // namespace rtplan::platform

#endif  // RTPLAN_PLATFORM_LINE_ENDS_H
