// SPDX-License-Identifier: Apache-2.0
// The tag index answers every element search exactly as the markup scanner does: on whole
// texts, on views that end anywhere (cutting tag words, comments and end tags short) and on
// the content views that searches return, for generated texts full of the lenient corners.
#include "formats/markup_index.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "formats/markup.h"

namespace rtplan::formats {
namespace {

using View = std::string_view;

const char* const kPieces[] = {"<A>",
                               "</A>",
                               "<B x=\"1\">",
                               "</B>",
                               "<A/>",
                               "<B/>",
                               "<?P v?>",
                               "<!--",
                               "-->",
                               "<![CDATA[",
                               "]]>",
                               "< A>",
                               "</ A>",
                               "</>A>",
                               "<//A>",
                               "<A",
                               "</A",
                               ">",
                               "/>",
                               "/",
                               "<",
                               "<ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij>",
                               "</ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghi>",
                               "<ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh>",
                               "</ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh>",
                               " ",
                               "\n",
                               "\t",
                               "x",
                               "<1>",
                               "<?",
                               "<A\n>",
                               "</A\t>",
                               "<!-- -->",
                               "<! -- >"};

const char* const kNames[] = {"A", "B", "?P", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh",
                              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij"};

// Mostly nested elements that close, with stray pieces in between.
std::string Generated(std::mt19937& random, int depth = 0) {
    std::string text;
    const std::size_t count = 1 + random() % 4;
    for (std::size_t i = 0; i < count; ++i) {
        if (random() % 4 == 0) {
            text += kPieces[random() % std::size(kPieces)];
            continue;
        }
        const std::string name = kNames[random() % std::size(kNames)];
        const std::string attributes = random() % 2 ? " x=\"1\"" : "";
        if (random() % 3 == 0 || depth >= 4) {
            text += "<" + name + attributes + "/>";
        } else {
            text +=
                "<" + name + attributes + ">" + Generated(random, depth + 1) + "</" + name + ">";
        }
    }
    return text;
}

struct Found {
    std::optional<std::size_t> rest;  // where the returned position starts, from the text
    std::string name;
    std::string attributes;
    std::string content;
    bool operator==(const Found& other) const {
        return rest == other.rest && name == other.name && attributes == other.attributes &&
               content == other.content;
    }
};

template <typename Search>
Found Run(View text, View view, std::string name, bool capture, Search&& search) {
    View foundName = name;
    View attributes = "untouched";
    View content = "untouched";
    std::optional<View> rest = search(view, foundName, attributes, content, capture);
    Found found{std::nullopt, std::string(foundName), std::string(attributes),
                std::string(content)};
    if (rest) found.rest = static_cast<std::size_t>(rest->data() - text.data());
    return found;
}

// Walks the view as a reader does (each search starting where the previous one ended,
// descending into every content found), the index and the scanner side by side.
void ExpectSameWalk(const MarkupIndex& index, View text, View view, const std::string& name,
                    bool capture, int depth = 0) {
    for (;;) {
        const Found fast =
            Run(text, view, name, capture, [&](auto&&... a) { return index.FindElement(a...); });
        const Found plain =
            Run(text, view, name, capture, [](auto&&... a) { return FindElement(a...); });
        ASSERT_TRUE(fast == plain)
            << "text: " << text << "\nview from " << view.data() - text.data() << " size "
            << view.size() << " name " << name;
        if (capture && depth < 3 && plain.content != "untouched" && !plain.content.empty()) {
            View foundName = name;
            View attributes;
            View content;
            FindElement(view, foundName, attributes, content, true);
            ExpectSameWalk(index, text, content, name, true, depth + 1);
            if (::testing::Test::HasFatalFailure()) return;
        }
        if (!plain.rest) return;
        view = text.substr(*plain.rest, view.data() + view.size() - text.data() - *plain.rest);
    }
}

TEST(MarkupIndex, SearchesAsTheScannerOnEveryViewOfGeneratedTexts) {
    std::mt19937 random(4711);
    const std::string names[] = {"", "A", "B", "?P", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh"};
    MarkupIndex index;
    for (int round = 0; round < 80; ++round) {
        const std::string text = Generated(random);
        index.Build(text);
        const View whole = text;
        // Every prefix and every suffix of the text, and some parts from anywhere to anywhere.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            const std::size_t begin = random() % (text.size() + 1);
            const View views[] = {whole.substr(0, cut), whole.substr(cut),
                                  whole.substr(begin, random() % (text.size() - begin + 1))};
            for (const View view : views) {
                for (const std::string& name : names) {
                    ExpectSameWalk(index, whole, view, name, cut % 2 == 0);
                    if (::testing::Test::HasFatalFailure()) return;
                }
            }
        }
    }
}

TEST(MarkupIndex, WalksEveryElementOfALongTextInOrder) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "<A><B x=\"" + std::to_string(i) + "\"/></A>";
    MarkupIndex index;
    index.Build(text);
    View position = text;
    int found = 0;
    for (;;) {
        View attributes;
        View content;
        std::optional<View> next = index.FindNamedElement(position, "B", attributes, content);
        if (!next) break;
        EXPECT_EQ(attributes, " x=\"" + std::to_string(found) + "\"");
        ++found;
        position = *next;
    }
    EXPECT_EQ(found, 20000);
}

}  // namespace
}  // namespace rtplan::formats
