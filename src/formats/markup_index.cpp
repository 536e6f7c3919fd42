// SPDX-License-Identifier: Apache-2.0
// The tag index of a CDF text: one pass records every "<" with its tag word and the ">" after
// it; the searches then walk the tags in the order the markup scanner visits positions.
#include "formats/markup_index.h"

#include <algorithm>

namespace rtplan::formats {
namespace {

using View = std::string_view;
constexpr std::size_t kNpos = View::npos;

// The scanner's character classes (formats/markup.cpp).
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// These characters end the name but not the tag word around it, so the word "A/>" gives the name
// "A".
bool IsTagCut(char c) { return c == '/' || c == '>'; }

// The cap also keeps the head length, name offset and name length at 35 or less, which lets Tag
// store them in 8 bits.
constexpr std::size_t kTagWordLength = 35;
constexpr View kCommentHead = "!--";
constexpr View kCommentEnd = "-->";
constexpr View kCdataHead = "![CDATA[";
constexpr View kCdataEnd = "]]>";
constexpr std::uint32_t kCloserLength = 3;  // both "-->" and "]]>"

enum : std::uint8_t {
    kComment = 1,   // the head is "!--"
    kCdata = 2,     // the head is "![CDATA["
    kLetter = 4,    // the deciding character is a letter
    kQuestion = 8,  // the deciding character is "?"
    kSlash = 16,    // the character after "<" is "/"
};

// Where the closer of an opener at q is: the first closer at or after q, found by searches
// that only move forward as the openers do.
class CloserCursor {
public:
    explicit CloserCursor(View closer) : closer_(closer) {}
    std::size_t At(View text, std::size_t q) {
        // A remembered closer still serves while it lies at or after q. A failed search stays
        // valid too: q must not move backwards between calls, so nothing further on can match.
        if (!known_ || (found_ != kNpos && found_ < q)) {
            found_ = text.find(closer_, q);
            known_ = true;
        }
        return found_;
    }

private:
    View closer_;
    std::size_t found_ = kNpos;
    bool known_ = false;
};

// Reads the tag word and the deciding character of the "<" at lt, within text[0, end), as
// the scanner does (ReadTagWord and DecidingChar of formats/markup.cpp).
void ReadTag(View text, std::uint32_t end, std::uint32_t lt, std::uint32_t& start,
             std::uint32_t& extent, std::uint8_t& headLength, std::uint8_t& nameOffset,
             std::uint8_t& nameLength, std::uint8_t& flags) {
    const std::uint32_t q = lt + 1;
    std::uint32_t s = q;
    while (s < end && IsSpace(text[s])) ++s;
    std::uint32_t e = s;
    while (e < end && e - s < kTagWordLength && !IsSpace(text[e])) ++e;
    // The word loop read text[e] too when it stopped at whitespace.
    std::uint32_t read = (e < end && e - s < kTagWordLength) ? e + 1 : e;
    std::uint32_t nameStart = s;
    while (nameStart < e && IsTagCut(text[nameStart])) ++nameStart;
    start = s;
    if (nameStart == e) {
        headLength = static_cast<std::uint8_t>(e - s);
        nameOffset = static_cast<std::uint8_t>(e - s);
        nameLength = 0;
    } else {
        std::uint32_t nameEnd = nameStart;
        while (nameEnd < e && !IsTagCut(text[nameEnd])) ++nameEnd;
        // For "</Item>" with its "<" at 0, the word starts at 1 and the name covers 2 to 5:
        // headLength is 5, nameOffset 1 and nameLength 4. The leading "/" counts in the head but
        // not in the name.
        headLength = static_cast<std::uint8_t>(nameEnd - s);
        nameOffset = static_cast<std::uint8_t>(nameStart - s);
        nameLength = static_cast<std::uint8_t>(nameEnd - nameStart);
    }
    flags = 0;
    // The whole head must equal the marker; "!--" run together with a letter is a longer head and
    // sets neither flag.
    const View head = text.substr(s, headLength);
    if (head == kCommentHead) flags |= kComment;
    if (head == kCdataHead) flags |= kCdata;
    char deciding = '\0';
    // Unlike the word, the deciding character is taken without skipping whitespace: "< A" has the
    // name "A" but gets no kLetter, so the searches pass over it.
    if (q < end) {
        if (text[q] == '/') {
            flags |= kSlash;
            if (q + 1 < end) deciding = text[q + 1];
            read = std::max(read, std::min(q + 2, end));
        } else {
            deciding = text[q];
            read = std::max(read, q + 1);
        }
    }
    if (IsLetter(deciding)) flags |= kLetter;
    if (deciding == '?') flags |= kQuestion;
    // For "<A b" at 0 the word stops on the space at 2, so extent is 3, and a view ending at 2
    // needs its own reading.
    extent = std::max(read, q);
}

}  // namespace

// Context is not judged here: a "<" inside a comment, a CDATA section or an attribute value gets
// an entry too, and the searches jump over it. hint_ may be left from an earlier text;
// FirstTagFrom clamps it to the new tag count.
void MarkupIndex::Build(View text) {
    text_ = text;
    tags_.clear();
    tags_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '<')));
    const auto size = static_cast<std::uint32_t>(text.size());
    CloserCursor commentEnd(kCommentEnd);
    CloserCursor cdataEnd(kCdataEnd);
    std::size_t gt = kNpos;
    bool gtKnown = false;
    for (std::size_t lt = text.find('<'); lt != kNpos; lt = text.find('<', lt + 1)) {
        Tag tag{};
        tag.lt = static_cast<std::uint32_t>(lt);
        ReadTag(text, size, tag.lt, tag.start, tag.extent, tag.headLength, tag.nameOffset,
                tag.nameLength, tag.flags);
        const std::size_t q = lt + 1;
        // Tags can share one ">": in "<a<b>" both entries get gt 4. Once no ">" is left, gt stays
        // kNpos for the remaining tags.
        if (!gtKnown || (gt != kNpos && gt < q)) {
            gt = text.find('>', q);
            gtKnown = true;
        }
        tag.gt = gt == kNpos ? kNone : static_cast<std::uint32_t>(gt);
        std::size_t close = kNpos;
        if (tag.flags & kComment) close = commentEnd.At(text, q);
        if (tag.flags & kCdata) close = cdataEnd.At(text, q);
        tag.close = close == kNpos ? kNone : static_cast<std::uint32_t>(close);
        tags_.push_back(tag);
    }
}

// Even after a new reading, gt and close keep their whole-text values, so callers must compare
// them with end themselves.
MarkupIndex::Tag MarkupIndex::InView(const Tag& tag, std::uint32_t end) const {
    if (tag.extent <= end) return tag;
    Tag read = tag;
    ReadTag(text_, end, tag.lt, read.start, read.extent, read.headLength, read.nameOffset,
            read.nameLength, read.flags);
    return read;
}

std::size_t MarkupIndex::FirstTagFrom(std::uint32_t position) const {
    // Searches come in runs over the same part of the text: gallop from the tag the
    // previous search started at.
    std::size_t low = 0;
    std::size_t high = tags_.size();
    std::size_t hint = std::min(hint_, tags_.size());
    // The answer lies after the hint. With hint 10 the probes go to tags 12, 15 and 20 until one
    // is at or after position or the list ends; lower_bound then searches only the last gap.
    if (hint < tags_.size() && tags_[hint].lt < position) {
        std::size_t step = 1;
        low = hint + 1;
        while (low + step < tags_.size() && tags_[low + step].lt < position) {
            low += step + 1;
            step *= 2;
        }
        high = std::min(tags_.size(), low + step + 1);
    } else {
        // The answer is the hint or an earlier tag. With hint 10 the probes go to tags 8, 5 and 0,
        // and high stays on a tag at or after position, or at the end of the list.
        std::size_t step = 1;
        high = hint;
        while (high > step && tags_[high - step - 1].lt >= position) {
            high -= step + 1;
            step *= 2;
        }
        low = high > step ? high - step - 1 : 0;
    }
    const auto found =
        std::lower_bound(tags_.begin() + static_cast<std::ptrdiff_t>(low),
                         tags_.begin() + static_cast<std::ptrdiff_t>(high), position,
                         [](const Tag& tag, std::uint32_t at) { return tag.lt < at; });
    hint_ = static_cast<std::size_t>(found - tags_.begin());
    return hint_;
}

std::size_t MarkupIndex::TagAtOrAfter(std::size_t from, std::uint32_t position) const {
    while (from < tags_.size() && tags_[from].lt < position) ++from;
    return from;
}

// Walks the tags from content start s, stacking the names of nested elements. Returns the position
// after the matching end tag, or kNone on failure; contentEnd is set only once the matching end
// tag has been met.
std::uint32_t MarkupIndex::FindMatchingEnd(std::size_t tag, View name, std::uint32_t s,
                                           std::uint32_t end, std::uint32_t& contentEnd) const {
    contentEnd = kNone;
    std::vector<View> open;  // names of the nested elements still open, innermost last
    for (std::size_t i = TagAtOrAfter(tag + 1, s);;) {
        if (i >= tags_.size() || tags_[i].lt >= end) return kNone;
        const Tag t = InView(tags_[i], end);
        if (t.flags & (kComment | kCdata)) {
            // The closer must lie in the view with all three of its bytes; otherwise the comment
            // or section is open to the view's end and hides everything after it.
            if (t.close == kNone || t.close + kCloserLength > end) return kNone;
            i = TagAtOrAfter(i + 1, t.close);
            continue;
        }
        if (!(t.flags & kLetter)) {
            ++i;
            continue;
        }
        const std::uint32_t g = t.gt != kNone && t.gt < end ? t.gt : kNone;
        if (!(t.flags & kSlash)) {
            if (g == kNone) return kNone;
            // A self-closing element has no end tag to wait for, so it is not stacked.
            if (text_[g - 1] != '/') open.push_back(Name(t));
            i = TagAtOrAfter(i + 1, g + 1);
            continue;
        }
        // Only the innermost open name can be closed. In "<a><b></a></b></a>" the first "</a>"
        // meets "b" on the stack and is skipped, "</b>" pops it, and the last "</a>" ends the
        // element.
        const View closing = open.empty() ? name : open.back();
        if (Name(t) == closing) {
            const std::uint32_t from = t.lt + 1 + t.headLength;
            std::size_t after = t.gt != kNone && t.gt >= from ? t.gt : text_.find('>', from);
            if (after >= end) after = kNpos;
            if (open.empty()) {
                // Set before the ">" is checked, so an end tag cut off before its ">" still bounds
                // the content although the search fails.
                contentEnd = t.lt;
                return after == kNpos ? kNone : static_cast<std::uint32_t>(after + 1);
            }
            if (after == kNpos) return kNone;
            open.pop_back();
            i = TagAtOrAfter(i + 1, static_cast<std::uint32_t>(after + 1));
            continue;
        }
        if (g == kNone) return kNone;
        i = TagAtOrAfter(i + 1, g);
    }
}

std::optional<View> MarkupIndex::FindElement(View view, View& name, View& attributes, View& content,
                                             bool capture) const {
    if (capture) {
        attributes = View();
        content = View();
    }
    // The offset comes from pointer subtraction, so view must point into the indexed buffer; an
    // equal copy of the text will not do.
    const auto begin = static_cast<std::uint32_t>(view.data() - text_.data());
    const auto end = static_cast<std::uint32_t>(begin + view.size());
    auto rest = [&](std::uint32_t from) { return text_.substr(from, end - from); };
    std::size_t i = FirstTagFrom(begin);
    for (;;) {
        if (i >= tags_.size() || tags_[i].lt >= end) return std::nullopt;
        const Tag t = InView(tags_[i], end);
        if (t.flags & (kComment | kCdata)) {
            if (t.close == kNone || t.close + kCloserLength > end) return std::nullopt;
            i = TagAtOrAfter(i + 1, t.close);
            continue;
        }
        if (!(t.flags & (kLetter | kQuestion))) {
            ++i;
            continue;
        }
        const std::uint32_t g = t.gt != kNone && t.gt < end ? t.gt : kNone;
        // Only the tag itself is skipped, not its content, which is how elements at any depth are
        // reached.
        if ((t.flags & kSlash) || (!name.empty() && Name(t) != name)) {
            if (g == kNone) return std::nullopt;
            i = TagAtOrAfter(i + 1, g);
            continue;
        }
        name = Name(t);
        // A letter or "?" directly after the "<" means no whitespace was skipped, so the head
        // starts at lt + 1. It also stops before the first ">" or "/", so the lengths computed
        // from a cannot go below zero.
        const std::uint32_t a = t.lt + 1 + t.headLength;
        if (g == kNone) {
            if (capture) attributes = rest(a);
            return std::nullopt;
        }
        if (text_[g - 1] == '/') {
            if (capture) attributes = text_.substr(a, g - 1 - a);
            return rest(g + 1);
        }
        if (capture) attributes = text_.substr(a, g - a);
        const std::uint32_t s = g + 1;
        // The name has at least its deciding character, so front() is valid. A processing
        // instruction has no end tag, and its content stays empty.
        if (name.front() == '?') return rest(s);
        std::uint32_t contentEnd = kNone;
        // Needed without capture as well, since the returned position depends on the end tag.
        const std::uint32_t after = FindMatchingEnd(i, name, s, end, contentEnd);
        if (capture) content = contentEnd == kNone ? rest(s) : text_.substr(s, contentEnd - s);
        if (after == kNone) return std::nullopt;
        return rest(after);
    }
}

std::optional<View> MarkupIndex::FindNamedElement(View view, View name, View& attributes,
                                                  View& content) const {
    // FindElement overwrites its name argument with the name found, so it gets a local copy.
    View found = name;
    return FindElement(view, found, attributes, content, true);
}

}  // namespace rtplan::formats
