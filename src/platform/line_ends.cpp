// SPDX-License-Identifier: Apache-2.0
// Line-end handling shared by the host implementations.
#include "platform/line_ends.h"

namespace rtplan::platform {

void JoinCrLf(std::string& text) {
    std::size_t out = 0;
    const std::size_t size = text.size();
    for (std::size_t in = 0; in < size; ++in) {
        if (text[in] == '\r' && in + 1 < size && text[in + 1] == '\n') continue;
        text[out++] = text[in];
    }
    text.resize(out);
}

bool HoldsLineBreakOrTab(std::string_view text) {
    return text.find_first_of("\t\r\n") != std::string_view::npos;
}

}  // namespace rtplan::platform
