// SPDX-License-Identifier: Apache-2.0
// The markup scanner: a single forward scan over views into the loaded text,
// with nested elements skipped by an explicit stack of open element names.
#include "formats/markup.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/host_services.h"

namespace rtplan::formats {
namespace {

using View = std::string_view;
constexpr std::size_t kNpos = View::npos;

// Character classes, one table lookup per byte.
enum : std::uint8_t {
    kSpace = 1,       // C-locale whitespace: space, TAB, LF, VT, FF, CR
    kLetter = 2,      // ASCII A to Z, a to z
    kTagCut = 4,      // "/" and ">", where a tag word's name is cut
    kAttrBefore = 8,  // may stand before an attribute name: space, TAB, LF, byte 7
    kAttrAfter = 16,  // may follow an attribute name: the above and "="
};

constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> table{};
    for (int c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[c] |= kSpace;
    for (int c = 'A'; c <= 'Z'; ++c) table[c] |= kLetter;
    for (int c = 'a'; c <= 'z'; ++c) table[c] |= kLetter;
    table['/'] |= kTagCut;
    table['>'] |= kTagCut;
    // Carriage return (13) is deliberately in neither attribute set; byte 7 is.
    for (int c : {' ', '\t', '\n', '\a'}) table[c] |= kAttrBefore | kAttrAfter;
    table['='] |= kAttrAfter;
    return table;
}

constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

inline bool Is(char c, std::uint8_t cls) {
    return (kClasses[static_cast<unsigned char>(c)] & cls) != 0;
}

// Longest tag word read after a "<".
constexpr std::size_t kTagWordLength = 35;

// The tag word after a "<", cut at its first "/" or ">" after any leading ones.
struct TagWord {
    View head;  // from the start of the word up to the cut; an end tag's head keeps its "/"
    View name;  // the head without its leading "/" and ">" characters
};

// Reads the tag word at `q` (just after a "<"): whitespace is skipped, then up
// to 35 non-whitespace characters are taken. The name starts after any leading
// "/" or ">" and runs to the next of them or the end of the word; the head is the
// word up to that point. A word made only of "/" and ">" has an empty name and
// is its own head.
TagWord ReadTagWord(View text, std::size_t q) {
    std::size_t start = q;
    while (start < text.size() && Is(text[start], kSpace)) ++start;
    std::size_t end = start;
    while (end < text.size() && end - start < kTagWordLength && !Is(text[end], kSpace)) ++end;
    std::size_t nameStart = start;
    while (nameStart < end && Is(text[nameStart], kTagCut)) ++nameStart;
    if (nameStart == end) return {text.substr(start, end - start), View()};
    std::size_t nameEnd = nameStart;
    while (nameEnd < end && !Is(text[nameEnd], kTagCut)) ++nameEnd;
    return {text.substr(start, nameEnd - start), text.substr(nameStart, nameEnd - nameStart)};
}

constexpr View kCommentHead = "!--";
constexpr View kCommentEnd = "-->";
constexpr View kCdataHead = "![CDATA[";
constexpr View kCdataEnd = "]]>";

// The first character that decides what a "<" starts: the one at q, or at q + 1
// when the one at q is "/". NUL stands for the end of the text.
char DecidingChar(View text, std::size_t q) {
    std::size_t at = q < text.size() && text[q] == '/' ? q + 1 : q;
    return at < text.size() ? text[at] : '\0';
}

// Finds the end tag that closes the element named `name` whose content starts
// at `s`. Elements nested in it are skipped level by level with an explicit
// stack of open names, which visits the text in the same order as skipping each
// nested element by a search of its own, without using the call stack for
// depth. On success returns the position just after the end tag and sets
// `contentEnd` to the position of its "<". On failure returns kNpos; then
// `contentEnd` is the position of the end tag's "<" when that end tag was found
// but has no ">" after it, and kNpos when the element is unterminated.
std::size_t FindMatchingEnd(View text, View name, std::size_t s, std::size_t& contentEnd) {
    contentEnd = kNpos;
    std::vector<View> open;  // names of the nested elements still open, innermost last
    std::size_t p = s;
    for (;;) {
        std::size_t lt = text.find('<', p);
        if (lt == kNpos) return kNpos;
        std::size_t q = lt + 1;
        TagWord word = ReadTagWord(text, q);
        if (word.head == kCommentHead || word.head == kCdataHead) {
            std::size_t close = text.find(word.head == kCommentHead ? kCommentEnd : kCdataEnd, q);
            if (close == kNpos) return kNpos;
            p = close;
            continue;
        }
        if (!Is(DecidingChar(text, q), kLetter)) {
            p = q;
            continue;
        }
        std::size_t g = text.find('>', q);
        if (text[q] != '/') {
            // A nested start tag: a self-closing one is passed over, any other
            // opens a level that its own end tag must close.
            if (g == kNpos) return kNpos;
            if (text[g - 1] != '/') open.push_back(word.name);
            p = g + 1;
            continue;
        }
        View closing = open.empty() ? name : open.back();
        if (word.name == closing) {
            std::size_t after = text.find('>', q + word.head.size());
            if (open.empty()) {
                contentEnd = lt;
                return after == kNpos ? kNpos : after + 1;
            }
            // A nested element whose end tag lacks its ">" leaves every level
            // around it unterminated.
            if (after == kNpos) return kNpos;
            open.pop_back();
            p = after + 1;
            continue;
        }
        // An end tag of another name is passed over.
        if (g == kNpos) return kNpos;
        p = g;
    }
}

}  // namespace

std::optional<std::string> ReadTextFile(const std::string& path) {
    std::optional<std::string> text = platform::Host().ReadFileBytes(path);
    // The text must hold no NUL, so that it reads the same as a C string would.
    if (text) JoinCrLfAndBlankNuls(*text);
    return text;
}

void JoinCrLfAndBlankNuls(std::string& text) {
    // Both bytes are rare in most files, and a CR comes once a line in the others: the
    // runs between them are found with memchr and moved as blocks, and nothing moves
    // before the first pair joined.
    char* const data = text.data();
    const char* const end = data + text.size();
    auto next = [end](const char* from, char c) {
        const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return found != nullptr ? static_cast<const char*>(found) : end;
    };
    const char* nextCr = next(data, '\r');
    const char* nextNul = next(data, '\0');
    const char* in = data;
    char* out = data;
    for (;;) {
        const char* stop = std::min(nextCr, nextNul);
        const auto run = static_cast<std::size_t>(stop - in);
        if (out != in) std::memmove(out, in, run);
        out += run;
        in = stop;
        if (in == end) break;
        if (in == nextNul) {
            *out++ = ' ';
            nextNul = next(++in, '\0');
            continue;
        }
        // A CR before an LF is left out; the LF starts the next run.
        if (in + 1 == end || in[1] != '\n') *out++ = '\r';
        nextCr = next(++in, '\r');
    }
    text.resize(static_cast<std::size_t>(out - data));
}

std::optional<View> FindElement(View text, View& name, View& attributes, View& content,
                                bool capture) {
    if (capture) {
        attributes = View();
        content = View();
    }
    std::size_t p = 0;
    for (;;) {
        std::size_t lt = text.find('<', p);
        if (lt == kNpos) return std::nullopt;
        std::size_t q = lt + 1;
        TagWord word = ReadTagWord(text, q);
        if (word.head == kCommentHead || word.head == kCdataHead) {
            std::size_t close = text.find(word.head == kCommentHead ? kCommentEnd : kCdataEnd, q);
            if (close == kNpos) return std::nullopt;
            p = close;
            continue;
        }
        char c = DecidingChar(text, q);
        if (!Is(c, kLetter) && c != '?') {
            p = q;
            continue;
        }
        std::size_t g = text.find('>', q);
        if (text[q] == '/' || (!name.empty() && word.name != name)) {
            // An end tag, or a start tag of another name: only the tag itself is
            // passed over, so the search goes on inside that element.
            if (g == kNpos) return std::nullopt;
            p = g;
            continue;
        }
        name = word.name;
        std::size_t a = q + word.head.size();
        if (g == kNpos) {
            if (capture) attributes = text.substr(a);
            return std::nullopt;
        }
        if (text[g - 1] == '/') {
            if (capture) attributes = text.substr(a, g - 1 - a);
            return text.substr(g + 1);
        }
        if (capture) attributes = text.substr(a, g - a);
        std::size_t s = g + 1;
        // A processing instruction has no content; its attributes keep the final "?".
        if (word.name.front() == '?') return text.substr(s);
        std::size_t contentEnd = kNpos;
        std::size_t after = FindMatchingEnd(text, word.name, s, contentEnd);
        if (capture) {
            content = contentEnd == kNpos ? text.substr(s) : text.substr(s, contentEnd - s);
        }
        if (after == kNpos) return std::nullopt;
        return text.substr(after);
    }
}

std::optional<View> FindNamedElement(View text, View name, View& attributes, View& content) {
    View found = name;
    return FindElement(text, found, attributes, content, true);
}

bool GetAttribute(View attributes, View attrName, View& value) {
    value = View();
    if (attrName.empty()) return false;
    std::size_t at = 0;
    for (;;) {
        at = attributes.find(attrName, at);
        if (at == kNpos) return false;
        std::size_t end = at + attrName.size();
        bool before = at == 0 || Is(attributes[at - 1], kAttrBefore);
        bool after = end < attributes.size() && Is(attributes[end], kAttrAfter);
        if (before && after) break;
        at = end;
    }
    // The first standing-alone occurrence decides: "=" and a double quote must
    // follow it, whitespace allowed before each.
    std::size_t p = at + attrName.size();
    for (char expected : {'=', '"'}) {
        while (p < attributes.size() && Is(attributes[p], kSpace)) ++p;
        if (p >= attributes.size() || attributes[p] != expected) return false;
        ++p;
    }
    std::size_t close = attributes.find('"', p);
    value = close == kNpos ? attributes.substr(p) : attributes.substr(p, close - p);
    return true;
}

std::string StripCdata(View text) {
    constexpr View kOpen = "<![CDATA[";
    std::size_t open = text.find(kOpen);
    if (open == kNpos) return std::string(text);
    std::string result(text.substr(0, open));
    for (;;) {
        View rest = text.substr(open + kOpen.size());
        std::size_t close = rest.find(kCdataEnd);
        if (close == kNpos) {
            result.append(rest);
            return result;
        }
        result.append(rest.substr(0, close));
        text = rest.substr(close + kCdataEnd.size());
        open = text.find(kOpen);
        if (open == kNpos) {
            result.append(text);
            return result;
        }
        result.append(text.substr(0, open));
    }
}

void FlattenLineBreaks(std::string& text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
}

void ToUpper(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
}

}  // namespace rtplan::formats
