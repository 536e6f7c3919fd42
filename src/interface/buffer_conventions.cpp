// SPDX-License-Identifier: Apache-2.0
// Writers for the caller-buffer conventions: padded text, raw text and line lists
// (the pair list among them).
#include "interface/buffer_conventions.h"

#include <algorithm>
#include <cstring>

#include "model/component_base.h"

namespace rtplan::interface {

using model::ResultCode;

void PreparePaddedText(char* buffer, int32_t size) {
    std::memset(buffer, ' ', static_cast<size_t>(size));
    buffer[size] = '\0';
}

ResultCode CopyPaddedText(std::string_view text, char* buffer, int32_t size) {
    const size_t room = static_cast<size_t>(size) - 1;
    std::memcpy(buffer, text.data(), std::min(text.size(), room));
    return text.size() < static_cast<size_t>(size) ? ResultCode::Success
                                                   : ResultCode::BufferOverflow;
}

ResultCode WritePaddedText(std::string_view text, char* buffer, int32_t size) {
    PreparePaddedText(buffer, size);
    return CopyPaddedText(text, buffer, size);
}

ResultCode WriteRawText(std::string_view text, char* buffer, int32_t size) {
    if (size <= 0 || text.size() >= static_cast<size_t>(size)) return ResultCode::BufferOverflow;
    std::memcpy(buffer, text.data(), text.size());
    return ResultCode::Success;
}

bool LineWriter::Append(std::string_view line) {
    const int64_t remaining = static_cast<int64_t>(size_) - used_;
    if (remaining <= static_cast<int64_t>(line.size())) return false;
    std::memcpy(buffer_ + used_, line.data(), line.size());
    used_ += static_cast<int32_t>(line.size());
    // The line end goes only where the caller's buffer has a byte other than NUL, so a
    // zero-filled buffer keeps a terminator after the last line (remaining > length
    // guarantees that byte lies inside the buffer).
    if (buffer_[used_] != '\0') {
        buffer_[used_] = '\n';
        ++used_;
    }
    return true;
}

std::string PairLine(const model::Identity& x, const model::Identity& i) {
    std::string line;
    line.reserve(i.name.size() + i.version.text().size() + i.title.size() + x.name.size() +
                 x.version.text().size() + x.title.size() + 5);
    line.append(i.name).append(1, '\t');
    line.append(i.version.text()).append(1, '\t');
    line.append(i.title).append(1, '\t');
    line.append(x.name).append(1, '\t');
    line.append(x.version.text()).append(1, '\t');
    line.append(x.title);
    return line;
}

std::string PairLine(const model::ConflictEntry& entry) {
    // A pair without an item (the set's contract asks for NullPackage instead) is shown
    // with empty fields, like NullPackage, rather than dereferenced.
    static const model::Identity kNoItem;
    return PairLine(entry.item != nullptr ? entry.item->identity : kNoItem, entry.identity);
}

ResultCode WritePairList(const model::ConflictSet& set, char* buffer, int32_t size) {
    LineWriter writer(buffer, size);
    for (const model::ConflictEntry& entry : set) {
        if (!writer.Append(PairLine(entry))) return ResultCode::BufferOverflow;
    }
    return ResultCode::Success;
}

}  // namespace rtplan::interface
