// SPDX-License-Identifier: Apache-2.0
// Line-end handling shared by the host implementations.
#include "platform/line_ends.h"

namespace rtplan::platform {

void JoinCrLf(std::string& text) {
    // Most files have no CR at all; the text before the first one stays where it is.
    const std::size_t first = text.find('\r');
    if (first == std::string::npos) return;
    std::size_t out = first;
    const std::size_t size = text.size();
    for (std::size_t in = first; in < size; ++in) {
        if (text[in] == '\r' && in + 1 < size && text[in + 1] == '\n') continue;
        text[out++] = text[in];
    }
    text.resize(out);
}

bool HoldsLineBreakOrTab(std::string_view text) {
    for (char c : text) {
        if (c == '\t' || c == '\r' || c == '\n') return true;
    }
    return false;
}

}  // namespace rtplan::platform
