// SPDX-License-Identifier: Apache-2.0
// Tests of the markup scanner: element search, attributes, CDATA removal, the
// text helpers and file loading, including very deep nesting.
#include "formats/markup.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/line_ends.h"

namespace rtplan::formats {
namespace {

using View = std::string_view;

// ---------------------------------------------------------------------------------------------
// FindElement

struct FindCase {
    // Also becomes the test's name, so no two labels may match once everything but letters and
    // digits has turned into underscores.
    const char* label;
    std::string text;
    std::string name;  // searched for; empty = any
    bool found;
    std::string rest;  // text after the returned position (when found)
    // Empty means the name is not compared, as in the rows where no start tag was accepted.
    std::string foundName;
    // Compared in failing rows too, as is the content: an unterminated element still reports what
    // was read of it.
    std::string attributes;
    std::string content;
};

// The three lengths lie around the 35-byte limit of the tag word. They must stay above the table,
// which joins them into its texts while it is being initialised; objects in one file are
// initialised in order of definition.
const std::string kLong40(40, 'L');
const std::string kLong35(35, 'L');
const std::string kLong34(34, 'L');

// Fields run: label, text, wanted name, found, rest, found name, attributes, content. In the
// crossed row, "<A><B></A></B>tail", the "</A>" is met while B is open and is passed over as a
// foreign end tag; "</B>" then closes B, and nothing is left to close A. So the search fails, with
// everything after "<A>" as content. A comment or CDATA opener counts only if the word after "<"
// is exactly the opener once cut at a blank, "/" or ">"; that is why "<!--<A>" is plain text.
const FindCase kFindCases[] = {
    {"self-closing with attribute", "<OS VALUE=\"x\"/>tail", "OS", true, "tail", "OS",
     " VALUE=\"x\"", ""},
    {"self-closing right after name", "<OS/>tail", "OS", true, "tail", "OS", "", ""},
    {"content", "<TITLE>abc</TITLE>x", "TITLE", true, "x", "TITLE", "", "abc"},
    {"blank before end tag gt", "<TITLE>abc</TITLE  \n>x", "TITLE", true, "x", "TITLE", "", "abc"},
    {"found at depth", "<A><B><C x=\"1\">in</C></B></A>", "C", true, "</B></A>", "C", " x=\"1\"",
     "in"},
    {"same name nested in content", "<A>1<A>2</A>3</A><A>4</A>", "A", true, "<A>4</A>", "A", "",
     "1<A>2</A>3"},
    {"crossed end tags leave A unterminated", "<A><B></A></B>tail", "A", false, "", "A", "",
     "<B></A></B>tail"},
    {"comment with blank hides", "<!-- <A>x</A> --><A>y</A>", "A", true, "", "A", "", "y"},
    {"comment without blank is text", "<!--<A>x</A>--><A>y</A>", "A", true, "--><A>y</A>", "A", "",
     "x"},
    {"comment opener cut at slash", "<!--/x <A>h</A> --><A>y</A>", "A", true, "", "A", "", "y"},
    {"comment opener cut at gt", "<!-->x<A>y</A>", "A", true, "", "A", "", "y"},
    {"blank between lt and comment opener", "< !-- <A>h</A> --><A>y</A>", "A", true, "", "A", "",
     "y"},
    {"unterminated comment", "<!-- <A>x</A>", "A", false, "", "", "", ""},
    {"cdata with blank hides", "<![CDATA[ <A>x</A> ]]><A>y</A>", "A", true, "", "A", "", "y"},
    {"cdata without blank is text", "<![CDATA[<A>x</A>]]><A>y</A>", "A", true, "]]><A>y</A>", "A",
     "", "x"},
    {"comment inside content", "<A>1<!-- </A> -->2</A>", "A", true, "", "A", "", "1<!-- </A> -->2"},
    {"cdata inside content", "<A>1<![CDATA[ </A> ]]>2</A>", "A", true, "", "A", "",
     "1<![CDATA[ </A> ]]>2"},
    {"unterminated comment inside content", "<A>1<!-- </A>", "A", false, "", "A", "", "1<!-- </A>"},
    {"other end tag passed over", "<A>1</B>2</A>", "A", true, "", "A", "", "1</B>2"},
    {"lt before a digit is text", "<1><A>x</A>", "A", true, "", "A", "", "x"},
    {"lt before a blank is text", "< A><A>x</A>", "A", true, "", "A", "", "x"},
    {"processing instruction in content is text", "<A><?p <A> ?>x</A></A>", "A", true, "", "A", "",
     "<?p <A> ?>x</A>"},
    {"nested self-closing", "<A><A/>x</A>y", "A", true, "y", "A", "", "<A/>x"},
    {"empty name finds declaration", "<?xml version=\"1.0\"?><A/>", "", true, "<A/>", "?xml",
     " version=\"1.0\"?", ""},
    {"empty name skips text", "x < y <B>z</B>w", "", true, "w", "B", "", "z"},
    {"empty name skips end tags", "</X><B/>", "", true, "", "B", "", ""},
    {"named processing instruction", "<?xml?>\n<?CDF VERSION=\"3.0\"?><A/>", "?CDF", true, "<A/>",
     "?CDF", " VERSION=\"3.0\"?", ""},
    {"start tag without gt", "<A x=\"1\"", "A", false, "", "A", " x=\"1\"", ""},
    {"unterminated element", "<A>abc", "A", false, "", "A", "", "abc"},
    {"end tag without gt", "<A>abc</A", "A", false, "", "A", "", "abc"},
    {"nested end tag without gt", "<A><B>x</B", "A", false, "", "A", "", "<B>x</B"},
    {"nested start tag without gt", "<A><B x", "A", false, "", "A", "", "<B x"},
    {"names are case-sensitive", "<a>x</a><A>y</A>", "A", true, "", "A", "", "y"},
    {"gt in attribute value ends the tag", "<A x=\"a>b\">c</A>", "A", true, "", "A", " x=\"a",
     "b\">c"},
    {"name cut at slash", "<A/B>x</A>", "A", true, "", "A", "/B", "x"},
    {"end tag name cut at slash", "<A>x</A/junk>y", "A", true, "y", "A", "", "x"},
    {"34-character name", "<" + kLong34 + " a>x</" + kLong34 + ">y", kLong34, true, "y", kLong34,
     " a", "x"},
    // The tag word holds 35 characters: a start tag's name keeps 35 of them, an
    // end tag's name only 34 after its "/", so such an element is never closed.
    {"long name matched on 35 characters", "<" + kLong40 + " a>x</" + kLong40 + ">", kLong35, false,
     "", kLong35, "LLLLL a", "x</" + kLong40 + ">"},
    {"long name never matches in full", "<" + kLong40 + ">x</" + kLong40 + ">", kLong40, false, "",
     "", "", ""},
    {"nothing found", "plain > text", "A", false, "", "", "", ""},
    {"empty text", "", "", false, "", "", "", ""},
    {"lone lt", "abc<", "", false, "", "", "", ""},
    {"bytes above 127 pass through", "<A>\xe9\xff</A>", "A", true, "", "A", "", "\xe9\xff"},
};

class FindElementTest : public ::testing::TestWithParam<FindCase> {};

// Each row runs as a test of its own. The attributes and content start as "stale", so an expected
// empty text proves that the search cleared them, even where it found nothing.
TEST_P(FindElementTest, FindsAsDescribed) {
    const FindCase& c = GetParam();
    // Goes in as the wanted name and comes out as the name found, so it has to be set afresh for
    // each search.
    View name = c.name;
    View attributes = "stale";
    View content = "stale";
    std::optional<View> rest = FindElement(c.text, name, attributes, content, true);
    // Fatal on mismatch, because the next block dereferences the result whenever the row expects
    // one.
    ASSERT_EQ(rest.has_value(), c.found);
    if (c.found) {
        EXPECT_EQ(*rest, c.rest);
        // The returned position is a suffix of the searched text, not a copy.
        EXPECT_EQ(rest->data() + rest->size(), c.text.data() + c.text.size());
    }
    // Where nothing matched, the row leaves this field empty and the view is not checked.
    if (!c.foundName.empty()) {
        EXPECT_EQ(name, c.foundName);
    }
    EXPECT_EQ(attributes, c.attributes);
    EXPECT_EQ(content, c.content);
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "gt in attribute
// value" is turned into "gt_in_attribute_value".
INSTANTIATE_TEST_SUITE_P(Cases, FindElementTest, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) {
                             std::string s;
                             // The cast matters because std::isalnum is undefined for negative
                             // values, which a plain char may hold.
                             for (const char* p = info.param.label; *p; ++p)
                                 s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return s;
                         });

// With the last argument false the search still moves past the element and reports its name, but
// must not write to the other two views. The name starts empty here, so the first element of any
// name matches.
TEST(FindElement, WithoutCaptureLeavesTextsAlone) {
    View name;
    View attributes = "keep";
    View content = "keep";
    std::string text = "<A x=\"1\">y</A>z";
    std::optional<View> rest = FindElement(text, name, attributes, content, false);
    ASSERT_TRUE(rest);
    EXPECT_EQ(*rest, "z");
    EXPECT_EQ(name, "A");
    EXPECT_EQ(attributes, "keep");
    EXPECT_EQ(content, "keep");
}

// Each search resumes at the position the last one returned, which lies behind the whole element.
// "2" and "3" are still reached because X and Y do not carry the wanted name and are entered
// instead of being skipped as a whole.
TEST(FindElement, LoopsFindElementsAtAnyDepthInOrder) {
    std::string text = "<I>1</I><X><I>2</I><Y><I>3</I></Y></X><I>4</I><I>5";
    std::vector<std::string> seen;
    View attributes, content;
    View at = text;
    std::optional<View> rest;
    // The assignment is the loop condition: an empty optional ends the loop. That happens at
    // "<I>5", which has no end tag and is therefore not added to the list.
    while ((rest = FindNamedElement(at, "I", attributes, content))) {
        seen.emplace_back(content);
        at = *rest;
    }
    // The last element is unterminated: the texts are filled in.
    EXPECT_EQ(content, "5");
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3", "4"}));
}

// Searching the content view of Q limits the second search to that element: neither the "outer" T
// before it nor the "after" T behind it can be returned. The views point into the text, which must
// outlive them.
TEST(FindElement, DescendsIntoContent) {
    std::string text = "<P><T>outer</T><Q><T>inner</T></Q></P><T>after</T>";
    View attributes, content, inner;
    ASSERT_TRUE(FindNamedElement(text, "Q", attributes, content));
    View innerAttributes;
    ASSERT_TRUE(FindNamedElement(content, "T", innerAttributes, inner));
    EXPECT_EQ(inner, "inner");
}

// A plain transcription of the element search as a recursive procedure, one
// call per nesting level. Used only on small inputs to check the stack-based
// scanner against it.
struct RefTag {
    // The head is the word up to its cut, with leading slashes kept; the name is the same without
    // them. For "</A>" they are "/A" and "A". The head's length tells how far to step in the text,
    // and the name is what gets compared.
    std::string head, name;
};

// Reads the word after a "<": skips blanks, takes up to 35 non-blank bytes, then cuts at the first
// "/" or ">" that follows a name byte. "A/B>x" gives "A" for both parts. A leading "/" uses up one
// of the 35 bytes, which leaves 34 for the name in an end tag.
RefTag RefWord(const std::string& t, std::size_t q) {
    std::size_t i = q;
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    std::string word;
    while (i < t.size() && word.size() < 35 && !std::isspace(static_cast<unsigned char>(t[i])))
        word += t[i++];
    // Leading "/" and ">" do not end the word; they stay in the head and are left out of the name.
    std::size_t k = 0;
    while (k < word.size() && (word[k] == '/' || word[k] == '>')) ++k;
    // Reached for an empty word and for one made up of "/" and ">" alone: there is no name to cut
    // out.
    if (k == word.size()) return {word, ""};
    std::size_t e = k;
    while (e < word.size() && word[e] != '/' && word[e] != '>') ++e;
    return {word.substr(0, e), word.substr(k, e - k)};
}

// ASCII letters only, whatever the locale, so a byte such as 0xE9 after "<" does not start a tag.
bool RefLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Picks the byte that tells a tag from plain text: the one after "<", or after "</". At the end of
// the text it yields NUL, which is neither a letter nor "?", so a lone "<" counts as text.
char RefDeciding(const std::string& t, std::size_t q) {
    std::size_t at = q < t.size() && t[q] == '/' ? q + 1 : q;
    return at < t.size() ? t[at] : '\0';
}

constexpr std::size_t kNo = std::string::npos;

// Returns the offset just behind the element, or kNo. The outer loop looks for an acceptable start
// tag; the inner one then walks its content and calls this function again for each nested start
// tag, so that a nested end tag of the same name cannot close the outer element. The name is both
// input and output; the two texts are touched only when capture is set.
std::size_t RefFind(const std::string& t, std::size_t from, std::string& name,
                    std::string& attributes, std::string& content, bool capture) {
    if (capture) attributes.clear(), content.clear();
    std::size_t p = from;
    for (;;) {
        std::size_t lt = t.find('<', p);
        if (lt == kNo) return kNo;
        std::size_t q = lt + 1;
        RefTag w = RefWord(t, q);
        if (w.head == "!--" || w.head == "![CDATA[") {
            // The search starts right after "<", not after the opener, so in "<!-->" the opener's
            // own dashes also close the comment. Scanning goes on from the closing mark, which
            // holds no "<".
            p = t.find(w.head == "!--" ? "-->" : "]]>", q);
            if (p == kNo) return kNo;
            continue;
        }
        char c = RefDeciding(t, q);
        if (!RefLetter(c) && c != '?') {
            // Steps over the "<" alone, so that in "<1><A>" the tag behind it is still seen.
            p = q;
            continue;
        }
        std::size_t g = t.find('>', q);
        // End tags and start tags of other names are passed over up to their ">". The content of
        // such an element is then scanned like any other text, which is how a match at depth is
        // found.
        if (t[q] == '/' || (!name.empty() && w.name != name)) {
            if (g == kNo) return kNo;
            p = g;
            continue;
        }
        // Set before the tag is known to be complete, so a failed search still reports the name:
        // "<A x=\"1\"" gives A.
        name = w.name;
        // The tag begins with a letter or "?" here, so RefWord skipped no blanks and the head's
        // length leads exactly to its end. With a name of 40 letters the head stops after 35, and
        // the other five fall to the attributes.
        std::size_t a = q + w.head.size();
        if (g == kNo) {
            if (capture) attributes = t.substr(a);
            return kNo;
        }
        // A "/" right before ">" closes the element at once. It is left out of the attributes, and
        // the content stays empty from the clearing on entry.
        if (t[g - 1] == '/') {
            if (capture) attributes = t.substr(a, g - 1 - a);
            return g + 1;
        }
        if (capture) attributes = t.substr(a, g - a);
        std::size_t s = g + 1;
        // A processing instruction has no content and no end tag, so the element ends at its ">".
        // Its closing "?" stays in the attributes, as in " version=\"1.0\"?".
        if (name[0] == '?') return s;
        p = s;
        for (;;) {
            std::size_t lt2 = t.find('<', p);
            if (lt2 == kNo) break;
            std::size_t q2 = lt2 + 1;
            RefTag w2 = RefWord(t, q2);
            if (w2.head == "!--" || w2.head == "![CDATA[") {
                p = t.find(w2.head == "!--" ? "-->" : "]]>", q2);
                if (p == kNo) break;
                continue;
            }
            // Unlike in the outer loop, "?" is not accepted: inside content a processing
            // instruction is plain text. In "<A><?p <A> ?>x</A></A>" the inner "<A>" therefore
            // opens an element and needs an end tag of its own.
            if (!RefLetter(RefDeciding(t, q2))) {
                p = q2;
                continue;
            }
            if (t[q2] != '/') {
                std::string n2, a2, c2;
                // The scan restarts at the nested "<" with an empty name, so it takes exactly this
                // element. If that one is unterminated, so is the outer one, and the loop is left
                // for the exit below it.
                p = RefFind(t, lt2, n2, a2, c2, false);
                if (p == kNo) break;
                continue;
            }
            if (w2.name == name) {
                // Captured before the closing ">" is looked for, so "<A>abc</A" yields "abc"
                // although the search fails.
                if (capture) content = t.substr(s, lt2 - s);
                // Whatever stands between the name and ">" is ignored, which lets "</A  >" and
                // "</A/junk>" close the element.
                std::size_t e = t.find('>', q2 + w2.head.size());
                return e == kNo ? kNo : e + 1;
            }
            p = t.find('>', q2);
            if (p == kNo) break;
        }
        // No matching end tag: the content is all that follows the start tag, up to the end of the
        // text.
        if (capture) content = t.substr(s);
        return kNo;
    }
}

TEST(FindElement, AgreesWithRecursiveSearchOnGeneratedText) {
    // Whole tags are mixed with broken ones and lone marks, so that joining them at random also
    // produces cut tags, openers without a blank and crossed nesting.
    const char* const pieces[] = {"<A>",       "</A>",  "<B>",   "</B>", "<A/>", "<B x=\"1\"/>",
                                  "<A y>",     "</A >", "<!-- ", "<!--", "-->",  "<![CDATA[ ",
                                  "<![CDATA[", "]]>",   "<?p?>", "</A",  "<B",   "x",
                                  " ",         "<",     ">",     "/",    "</",   "<1",
                                  "</X>",      "< !-- "};
    // The fixed seed makes a failing text come up again on the next run.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(pieces)) - 1);
    // At most 14 pieces, which keeps the recursion of the reference search shallow.
    std::uniform_int_distribution<int> length(0, 14);
    const char* const names[] = {"", "A", "B", "?p"};
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) text += pieces[pick(random)];
        for (const char* wanted : names) {
            std::string refName = wanted, refAttributes, refContent;
            std::size_t refAt = RefFind(text, 0, refName, refAttributes, refContent, true);
            View name = wanted, attributes, content;
            std::optional<View> rest = FindElement(text, name, attributes, content, true);
            // Adds the text and the wanted name to a failure message; without them a failing round
            // could not be told from the others.
            SCOPED_TRACE("text: " + text + " name: " + wanted);
            ASSERT_EQ(rest.has_value(), refAt != kNo);
            if (rest) {
                // FindElement returns the remaining text and RefFind an offset, so the length of
                // the remainder is turned into an offset first.
                EXPECT_EQ(text.size() - rest->size(), refAt);
            }
            // Compared after failed searches as well, so both must agree on what they report of an
            // unterminated element.
            ASSERT_EQ(name, refName);
            ASSERT_EQ(attributes, refAttributes);
            ASSERT_EQ(content, refContent);
        }
    }
}

// Nesting as deep as a file of the largest loadable size allows must not
// exhaust the call stack.
TEST(FindElement, SurvivesDeepestNesting) {
    // 1048576 / 7 gives 149796 levels, a text of 1048572 bytes.
    const std::size_t levels = 1048576 / 7;  // "<A>" + "</A>" per level
    std::string text;
    text.reserve(levels * 7);
    for (std::size_t i = 0; i < levels; ++i) text += "<A>";
    const std::size_t openLength = text.size();
    for (std::size_t i = 0; i < levels; ++i) text += "</A>";
    View attributes, content;
    std::optional<View> rest = FindNamedElement(text, "A", attributes, content);
    ASSERT_TRUE(rest);
    EXPECT_TRUE(rest->empty());
    // The outermost "<A>" takes 3 bytes and its "</A>" 4; all the other levels are content.
    EXPECT_EQ(content.size(), text.size() - 3 - 4);
    EXPECT_EQ(content.substr(0, 3), "<A>");

    // Without the end tags every level is unterminated.
    std::string open = text.substr(0, openLength);
    rest = FindNamedElement(open, "A", attributes, content);
    EXPECT_FALSE(rest);
    // Only the outermost start tag is missing from the content, which runs to the end of the text.
    EXPECT_EQ(content.size(), open.size() - 3);

    // One end tag too few: the outermost element is unterminated.
    std::string missing = text.substr(0, text.size() - 4);
    rest = FindNamedElement(missing, "A", attributes, content);
    EXPECT_FALSE(rest);
    EXPECT_EQ(content.size(), missing.size() - 3);

    // A different name at the outer level, searched from the top: the scan
    // passes over every start tag and finds the innermost B.
    std::string mixed(levels * 3, ' ');
    // Each step replaces three spaces with three bytes, so nothing in the string has to move.
    for (std::size_t i = 0; i < levels; ++i) mixed.replace(i * 3, 3, "<A>");
    mixed += "<B>b</B>";
    rest = FindNamedElement(mixed, "B", attributes, content);
    ASSERT_TRUE(rest);
    EXPECT_EQ(content, "b");
}

// ---------------------------------------------------------------------------------------------
// GetAttribute

struct AttributeCase {
    const char* attributes;
    const char* name;
    bool found;
    // Expected to be empty when the attribute is not found: the view is cleared then, too.
    const char* value;
};

// Quotes are not tracked while the name is looked for, so a name inside a value can match. In
// TITLE="a VERSION=x" the "=" makes it count, the missing quote after it makes the read fail, and
// the later VERSION="2" is not reached. In TITLE="a VERSION" no "=" follows, so the search goes on
// and finds "2". A value without a closing quote runs to the end of the text. A carriage return
// next to the name prevents a match; a line feed does not.
const AttributeCase kAttributeCases[] = {
    {" VALUE=\"x\"", "VALUE", true, "x"},
    {"VALUE=\"x\"", "VALUE", true, "x"},
    {" OLDESTCOMPATIBLEVERSION=\"1.0\" VERSION=\"2.0\"", "VERSION", true, "2.0"},
    {" TITLE=\"a VERSION=x\" VERSION=\"2\"", "VERSION", false, ""},
    {" TITLE=\"a VERSION\" VERSION=\"2\"", "VERSION", true, "2"},
    {" TITLE=\"aVERSION\" VERSION=\"2\"", "VERSION", true, "2"},
    {" VERSIONX=\"1\" VERSION=\"2\"", "VERSION", true, "2"},
    {" VERSION = \"2\"", "VERSION", true, "2"},
    {" VERSION=\n\t \"2\"", "VERSION", true, "2"},
    {" VERSION='2'", "VERSION", false, ""},
    {" VERSION=\"2", "VERSION", true, "2"},
    {" VERSION=\"\"", "VERSION", true, ""},
    {" VERSION=\"a\"b\"", "VERSION", true, "a"},
    {"\rVERSION=\"2\"", "VERSION", false, ""},
    {" VERSION\r=\"2\"", "VERSION", false, ""},
    {"\aVERSION=\"2\"", "VERSION", true, "2"},
    {"\tVERSION\a=\"2\"", "VERSION", false, ""},  // 7 stands after a name but is no blank
    {"\nVERSION\n=\"2\"", "VERSION", true, "2"},
    {" VERSION", "VERSION", false, ""},
    {" VERSION ", "VERSION", false, ""},
    {" VERSION \"2\"", "VERSION", false, ""},
    {" version=\"2\"", "VERSION", false, ""},
    {" NAME=\"a&amp;b\"", "NAME", true, "a&amp;b"},
    {" NAME=\"a>b\"", "NAME", true, "a>b"},
    {" NAME=\"x\"", "", false, ""},
    {"", "NAME", false, ""},
};

class GetAttributeTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(GetAttributeTest, ReadsAsDescribed) {
    const AttributeCase& c = GetParam();
    // Starts non-empty so that the rows expecting no value show that it was cleared.
    View value = "stale";
    EXPECT_EQ(GetAttribute(c.attributes, c.name, value), c.found) << c.attributes;
    EXPECT_EQ(value, c.value) << c.attributes;
}

// No name function is given, so the tests are numbered; the attribute text in the messages tells
// which row failed.
INSTANTIATE_TEST_SUITE_P(Cases, GetAttributeTest, ::testing::ValuesIn(kAttributeCases));

// ---------------------------------------------------------------------------------------------
// StripCdata, FlattenLineBreaks, ToUpper

struct TextCase {
    std::string input;
    std::string expected;
};

// An opener needs no blank behind it here, unlike in the element search. After an opener the next
// "]]>" ends the section, so a second opener inside it stays as text, and so does a "]]>" outside
// a section. If the end marker is missing, only the opener is removed.
const TextCase kStripCases[] = {
    {"abc", "abc"},
    {"a<![CDATA[b]]>c", "abc"},
    {"a<![CDATA[b]]>c<![CDATA[d]]>e", "abcde"},
    {"<![CDATA[[k]\nx=1\n]]>", "[k]\nx=1\n"},
    {"a<![CDATA[b", "ab"},
    {"a<![CDATA[b]]>c<![CDATA[d", "abcd"},
    {"a]]>b", "a]]>b"},
    {"<![CDATA[x]]>]]>", "x]]>"},
    {"<![CDATA[<![CDATA[x]]>", "<![CDATA[x"},
    {"<![CDATA[]]>", ""},
    {"", ""},
};

TEST(StripCdata, RemovesOnlyTheMarkers) {
    for (const TextCase& c : kStripCases) EXPECT_EQ(StripCdata(c.input), c.expected) << c.input;
}

TEST(TextHelpers, FlattenAndUpperCase) {
    // CR and LF are each replaced by one space, so a CR LF pair gives two and the length is kept.
    // Tab, vertical tab and form feed stay as they are.
    const TextCase flatten[] = {
        {"a\r\nb\nc\rd", "a  b c d"}, {"\t\x0b\x0c", "\t\x0b\x0c"}, {"", ""}};
    for (const TextCase& c : flatten) {
        std::string s = c.input;
        FlattenLineBreaks(s);
        EXPECT_EQ(s, c.expected);
    }
    // The characters just outside a-z and A-Z, and bytes above 127, must come through unchanged.
    const TextCase upper[] = {
        {"abz{a-f}", "ABZ{A-F}"}, {"\xe9\xe0x`{@[", "\xe9\xe0X`{@["}, {"", ""}};
    for (const TextCase& c : upper) {
        std::string s = c.input;
        ToUpper(s);
        EXPECT_EQ(s, c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// ReadTextFile

class ReadTextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be a writable array, because mkdtemp replaces the X characters in place with the
        // name it chose.
        char pattern[] = "/tmp/markup_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    // The files go first, as rmdir removes only an empty folder. A test has to create its files
    // through Write to have them removed here.
    void TearDown() override {
        for (const std::string& file : files_) unlink(file.c_str());
        rmdir(folder_.c_str());
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = folder_ + "/" + name;
        // Binary mode keeps CR, LF and NUL as given. The temporary stream is destroyed at the end
        // of this statement, so the data is flushed and the file closed before the path is handed
        // out.
        std::ofstream(path, std::ios::binary) << bytes;
        files_.push_back(path);
        return path;
    }
    std::string folder_;
    std::vector<std::string> files_;
};

TEST_F(ReadTextFileTest, TurnsNulIntoSpaceAndJoinsCrLf) {
    // Texts holding a NUL are built with an explicit length, since a plain literal would end at
    // it. In CR NUL LF the NUL separates the two, so they are not a pair and the result is CR,
    // space, LF. In CR CR LF only the second CR is dropped.
    const TextCase cases[] = {
        {std::string("a\0b", 3), "a b"},
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb\r", "a\rb\r"},
        {"\r\r\n\n\r", "\r\n\n\r"},
        {std::string("\r\0\n", 3), "\r \n"},
        {"x\x1Ay\xff", "x\x1Ay\xff"},
        {"", ""},
    };
    int n = 0;
    for (const TextCase& c : cases) {
        std::optional<std::string> text = ReadTextFile(Write("f" + std::to_string(n++), c.input));
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, c.expected);
    }
}

// The one-pass joining against the two straightforward passes it replaces (joining the
// pairs, then blanking the NULs), on generated texts dense in the bytes that matter and on
// every prefix of a text that holds each case.
TEST(JoinCrLfAndBlankNulsTest, SameAsJoiningThenBlanking) {
    // Joining comes first: CR NUL LF must not become a pair through the blanking.
    auto straightforward = [](std::string text) {
        platform::JoinCrLf(text);
        for (char& c : text) {
            if (c == '\0') c = ' ';
        }
        return text;
    };
    auto joined = [](std::string text) {
        JoinCrLfAndBlankNuls(text);
        return text;
    };
    // The array contains NULs, so the length is taken from sizeof, less one for the terminator.
    const char richBytes[] = "ab\r\n\r\r\n\n\0\r\0\n<x>\r\n\r\0\0\rz\r";
    const std::string rich(richBytes, sizeof richBytes - 1);
    // Runs from the empty prefix to the full text, so some prefixes end on a CR whose LF has been
    // cut off.
    for (std::size_t n = 0; n <= rich.size(); ++n) {
        EXPECT_EQ(joined(rich.substr(0, n)), straightforward(rich.substr(0, n))) << n;
    }
    std::mt19937 random(2207);
    // A plain array without a terminator, so sizeof counts exactly the five bytes to choose from.
    const char alphabet[] = {'\r', '\n', '\0', 'a', '<'};
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 300, 'x');
        // Some texts hold long plain runs between the interesting bytes.
        const unsigned plain = random() % 3;
        for (char& c : text) {
            // With plain at 0 every byte is replaced, at 1 about a quarter remain 'x', and at 2
            // about half do.
            if (random() % 4 < plain) continue;
            c = alphabet[random() % sizeof alphabet];
        }
        ASSERT_EQ(joined(text), straightforward(text)) << round;
    }
}

TEST_F(ReadTextFileTest, LimitIsOnTheSizeOnDisk) {
    std::optional<std::string> text = ReadTextFile(Write("exact", std::string(1048576, 'x')));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), 1048576u);
    EXPECT_FALSE(ReadTextFile(Write("over", std::string(1048577, 'x'))));

    // CR LF pairs count on disk even though they shrink when read.
    std::string pairs;
    // 524288 pairs are 1048576 bytes on disk, exactly the limit, and half of that once joined. One
    // more pair is refused although its joined text would be far below the limit.
    for (int i = 0; i < 524288; ++i) pairs += "\r\n";
    text = ReadTextFile(Write("pairs", pairs));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), 524288u);
    EXPECT_FALSE(ReadTextFile(Write("pairs_over", pairs + "\r\n")));
}

TEST_F(ReadTextFileTest, MissingOrNotAFileFails) {
    EXPECT_FALSE(ReadTextFile(folder_ + "/missing"));
    // The path exists but is a folder, which must fail like a missing file.
    EXPECT_FALSE(ReadTextFile(folder_));
    EXPECT_FALSE(ReadTextFile(""));
}

TEST_F(ReadTextFileTest, DeeplyNestedFileOfLargestSize) {
    std::string bytes;
    while (bytes.size() + 3 <= 1048576) bytes += "<A>";
    // 349525 tags make 1048575 bytes; one space fills the last one up to the limit.
    bytes.resize(1048576, ' ');
    std::optional<std::string> text = ReadTextFile(Write("deep", bytes));
    ASSERT_TRUE(text);
    View name, attributes, content;
    // The empty name accepts the first start tag, so the unterminated element reported is the
    // outermost A.
    EXPECT_FALSE(FindElement(*text, name, attributes, content, true));
    EXPECT_EQ(name, "A");
    EXPECT_EQ(content.size(), text->size() - 3);
}

}  // namespace
}  // namespace rtplan::formats
