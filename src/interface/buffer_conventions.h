// SPDX-License-Identifier: Apache-2.0
// The four ways text and handles go back into caller buffers: padded text, raw text, the
// pair list and handle arrays (overflow and truncate variants), plus pointer <-> handle casts.
#ifndef RTPLAN_INTERFACE_BUFFER_CONVENTIONS_H
#define RTPLAN_INTERFACE_BUFFER_CONVENTIONS_H

#include <cstdint>
#include <string>
#include <string_view>

#include "interface/result_codes.h"
#include "model/conflict_set.h"
#include "model/identity.h"
#include "model/result_code.h"
#include "rtplan.h"

namespace rtplan::model {
struct ComponentBase;
class SoftwareStack;
struct Section;
}  // namespace rtplan::model

namespace rtplan::target {
class Configuration;
}

namespace rtplan::interface {

using target::Configuration;

// ---- padded text ----------------------------------------------------------------------
// The caller's buffer holds size + 1 bytes (size > 0).

// Fills buffer[0 .. size-1] with spaces and writes a NUL at buffer[size].
void PreparePaddedText(char* buffer, int32_t size);

// Copies min(length, size - 1) bytes of text to buffer[0] of a prepared buffer.
// Success when the text fits (length < size), otherwise BufferOverflow.
model::ResultCode CopyPaddedText(std::string_view text, char* buffer, int32_t size);

// PreparePaddedText followed by CopyPaddedText.
model::ResultCode WritePaddedText(std::string_view text, char* buffer, int32_t size);

// ---- raw text -------------------------------------------------------------------------

// When length < size copies exactly the text's bytes to buffer[0] (no terminator) and
// returns Success; otherwise leaves the buffer untouched and returns BufferOverflow.
model::ResultCode WriteRawText(std::string_view text, char* buffer, int32_t size);

// ---- lines into a caller buffer (pair list and name lists) ----------------------------

// Appends lines at a running position. A line is copied only when the bytes left
// (size - used) exceed its length. After a copied line, the byte at the new position is
// turned into a line feed and passed over unless it is NUL, in which case the next line
// starts on it. Nothing else is written: no padding, no terminator.
class LineWriter {
public:
    LineWriter(char* buffer, int32_t size) : buffer_(buffer), size_(size) {}

    // False (nothing written) when the line does not fit; the caller then stops.
    bool Append(std::string_view line);
    int32_t used() const { return used_; }

private:
    char* buffer_;
    int32_t size_;
    int32_t used_ = 0;
};

// One pair-list line for (X, I): I.name TAB I.version TAB I.title TAB X.name TAB
// X.version TAB X.title, version texts as parsed, no line end.
std::string PairLine(const model::Identity& x, const model::Identity& i);
std::string PairLine(const model::ConflictEntry& entry);

// Writes the entries of the set in its order, one line each (LineWriter rules). Stops at the
// first line that does not fit and returns BufferOverflow (earlier lines stay); otherwise
// Success. buffer must not be null unless size <= 0 (then only an empty set succeeds).
model::ResultCode WritePairList(const model::ConflictSet& set, char* buffer, int32_t size);

// ---- handles --------------------------------------------------------------------------
// A handle is the address of the object: the ComponentBase of a package or component, the
// SoftwareStack, the Section, the Configuration.

inline RtComponent* ToHandle(const model::ComponentBase* item) {
    return reinterpret_cast<RtComponent*>(const_cast<model::ComponentBase*>(item));
}
inline RtStack* ToHandle(const model::SoftwareStack* stack) {
    return reinterpret_cast<RtStack*>(const_cast<model::SoftwareStack*>(stack));
}
inline RtSection* ToHandle(const model::Section* section) {
    return reinterpret_cast<RtSection*>(const_cast<model::Section*>(section));
}
inline RtConfiguration* ToHandle(const Configuration* configuration) {
    return reinterpret_cast<RtConfiguration*>(const_cast<Configuration*>(configuration));
}

// Stores handles one by one into a caller array of count slots (array may be null only when
// count <= 0).
template <typename Handle>
class HandleArrayWriter {
public:
    HandleArrayWriter(Handle** array, int32_t count) : array_(array), count_(count) {}

    bool full() const { return written_ >= count_; }
    // Stores the handle and returns true, or returns false when the array is full.
    bool Store(Handle* handle) {
        if (full()) return false;
        array_[written_++] = handle;
        return true;
    }
    int32_t written() const { return written_; }

private:
    Handle** array_;
    int32_t count_;
    int32_t written_ = 0;
};

// Overflow variant: stores every item's handle in order; before each store, a full array
// ends the call with BufferOverflow (the first count handles stay). Otherwise returns the
// number stored. Items are pointers (null entries are stored as null handles).
template <typename Range, typename Handle>
int32_t WriteHandlesOverflow(const Range& items, Handle** array, int32_t count) {
    HandleArrayWriter<Handle> writer(array, count);
    for (const auto* item : items) {
        if (!writer.Store(ToHandle(item))) return ToInt(model::ResultCode::BufferOverflow);
    }
    return writer.written();
}

// Truncate variant: stores the handles of the first count items and drops the rest;
// returns the number stored.
template <typename Range, typename Handle>
int32_t WriteHandlesTruncate(const Range& items, Handle** array, int32_t count) {
    HandleArrayWriter<Handle> writer(array, count);
    for (const auto* item : items) {
        if (!writer.Store(ToHandle(item))) break;
    }
    return writer.written();
}

}  // namespace rtplan::interface

#endif  // RTPLAN_INTERFACE_BUFFER_CONVENTIONS_H
