// SPDX-License-Identifier: Apache-2.0
// The tags of a loaded CDF text, found in one pass, and the element searches of the markup
// scanner answered from them, so that a reader can look up many elements in the same text
// without scanning its bytes again for each one.
#ifndef RTPLAN_FORMATS_MARKUP_INDEX_H
#define RTPLAN_FORMATS_MARKUP_INDEX_H

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace rtplan::formats {

// Every "<" of a text with what the scanner reads after it: its tag word, the character that
// decides what it starts, the first ">" after it and, for comment and CDATA openers, where
// they close. The searches take views into the indexed text (the whole text or any part of
// it, such as an element's content) and give exactly what FindElement and FindNamedElement
// (formats/markup.h) give for the same view, including every lenient rule: a tag word read
// near the end of a view is read again within the view. The text must outlive the index and
// stay unchanged. Text larger than 4 GiB is not supported (files are at most 1 MiB).
class MarkupIndex {
public:
    MarkupIndex() = default;

    // Indexes text, replacing what was indexed before (the storage is kept for reuse).
    void Build(std::string_view text);
    // (Searching is const but not thread-safe: it keeps where the latest search started.)

    // FindElement of formats/markup.h on view, a part of the indexed text.
    std::optional<std::string_view> FindElement(std::string_view view, std::string_view& name,
                                                std::string_view& attributes,
                                                std::string_view& content, bool capture) const;

    // FindNamedElement of formats/markup.h on view, a part of the indexed text.
    std::optional<std::string_view> FindNamedElement(std::string_view view, std::string_view name,
                                                     std::string_view& attributes,
                                                     std::string_view& content) const;

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // One "<" and what the scanner reads after it, as read in the whole text.
    struct Tag {
        std::uint32_t lt;      // the position of the "<"
        std::uint32_t start;   // the tag word's first character (after whitespace)
        std::uint32_t extent;  // one past the last character the word and deciding char read
        std::uint32_t gt;      // the first ">" after the "<"; kNone when there is none
        std::uint32_t close;   // comment or CDATA opener: where its closer starts; else kNone
        std::uint8_t headLength;
        std::uint8_t nameOffset;  // from start
        std::uint8_t nameLength;
        std::uint8_t flags;
    };

    // The tag as read within a view ending at `end`: the whole-text reading when it read
    // nothing at or beyond end, otherwise read again.
    Tag InView(const Tag& tag, std::uint32_t end) const;

    // The index of the first tag at or after position.
    std::size_t FirstTagFrom(std::uint32_t position) const;

    // The index of the first tag at or after position, from tag `from` on.
    std::size_t TagAtOrAfter(std::size_t from, std::uint32_t position) const;

    std::uint32_t FindMatchingEnd(std::size_t tag, std::string_view name, std::uint32_t s,
                                  std::uint32_t end, std::uint32_t& contentEnd) const;

    std::string_view Head(const Tag& tag) const { return text_.substr(tag.start, tag.headLength); }
    std::string_view Name(const Tag& tag) const {
        return text_.substr(tag.start + tag.nameOffset, tag.nameLength);
    }

    std::string_view text_;
    std::vector<Tag> tags_;
    mutable std::size_t hint_ = 0;  // where the latest search started
};

}  // namespace rtplan::formats

#endif  // RTPLAN_FORMATS_MARKUP_INDEX_H
