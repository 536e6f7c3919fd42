// SPDX-License-Identifier: Apache-2.0
// Tests of the caller-buffer writers: padded text, raw text, line lists and pair lists,
// and the overflow and truncate variants of handle arrays.
#include "interface/buffer_conventions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interface/result_codes.h"
#include "model/component_base.h"
#include "model/conflict_set.h"
#include "model/identity.h"
#include "model/result_code.h"

namespace rtplan::interface {
namespace {

using model::ResultCode;

constexpr char kSentinel = '#';
constexpr int32_t kSlack = 3;  // bytes after the convention's area that must stay untouched

// A caller buffer of capacity bytes filled with one byte, plus untouched slack.
std::string Buffer(int32_t capacity, char fill = kSentinel) {
    // The fill covers the slack as well. A test that passes another fill has to put the sentinel
    // back there before it can compare against Slack().
    return std::string(static_cast<size_t>(capacity + kSlack), fill);
}

// Appended to the expected bytes, so that comparing whole buffers also catches a write behind the
// area.
std::string Slack() { return std::string(kSlack, kSentinel); }

// ---- padded text --------------------------------------------------------------------------

struct PaddedCase {
    const char* label;
    // Does not count the closing NUL, which lands at index size; the area is size + 1 bytes long.
    int32_t size;
    std::string text;
    ResultCode result;
    std::string bytes;  // buffer[0 .. size] as expected (size + 1 bytes)
};

// The last of the size bytes stays a space, so a text fits only if it is shorter than size. With
// size 10, "1234567890" is cut to nine bytes, followed by a space and the NUL, and overflow is
// reported although the cut text is in place.
TEST(PaddedTextTest, FillsCopiesAndReportsOverflow) {
    const PaddedCase cases[] = {
        {"text shorter by one fits", 10, "123456789", ResultCode::Success,
         std::string("123456789 ") + '\0'},
        {"text of exactly size bytes overflows", 10, "1234567890", ResultCode::BufferOverflow,
         std::string("123456789 ") + '\0'},
        {"long text keeps size - 1 bytes", 5, "abcdefghijklmnop", ResultCode::BufferOverflow,
         std::string("abcd ") + '\0'},
        {"empty text is all padding", 4, "", ResultCode::Success, std::string("    ") + '\0'},
        {"size 1 holds only the padding", 1, "x", ResultCode::BufferOverflow,
         std::string(" ") + '\0'},
        {"size 1 with empty text fits", 1, "", ResultCode::Success, std::string(" ") + '\0'},
        {"short text then spaces", 8, "ab", ResultCode::Success, std::string("ab      ") + '\0'},
    };
    for (const PaddedCase& c : cases) {
        // One byte more than size, for the NUL behind the padding.
        std::string buffer = Buffer(c.size + 1);
        EXPECT_EQ(WritePaddedText(c.text, buffer.data(), c.size), c.result) << c.label;
        EXPECT_EQ(buffer, c.bytes + Slack()) << c.label;
    }
}

// The two steps apart must leave the same bytes as the single call: preparing lays down the spaces
// and the NUL, and copying puts the text over them without touching the rest.
TEST(PaddedTextTest, PrepareThenCopyEqualsWrite) {
    std::string prepared = Buffer(7);
    PreparePaddedText(prepared.data(), 6);
    EXPECT_EQ(prepared, std::string("      ") + '\0' + Slack());
    EXPECT_EQ(CopyPaddedText("abc", prepared.data(), 6), ResultCode::Success);
    std::string written = Buffer(7);
    EXPECT_EQ(WritePaddedText("abc", written.data(), 6), ResultCode::Success);
    EXPECT_EQ(prepared, written);
}

// ---- raw text ---------------------------------------------------------------------------

struct RawCase {
    const char* label;
    int32_t size;
    std::string text;
    ResultCode result;
    std::string bytes;  // buffer[0 .. size-1] as expected
};

// All or nothing, unlike the padded text: a text that does not fit leaves the buffer as it was. No
// terminator is written, yet one spare byte is required, so the six bytes of "/tmp/a" need size 7.
TEST(RawTextTest, CopiesOnlyWhenShorterThanSize) {
    const RawCase cases[] = {
        {"shorter text, no terminator", 8, "/tmp/a", ResultCode::Success, "/tmp/a##"},
        {"one shorter fits", 7, "/tmp/a", ResultCode::Success, "/tmp/a#"},
        {"exactly size bytes is untouched", 6, "/tmp/a", ResultCode::BufferOverflow, "######"},
        {"longer is untouched", 3, "/tmp/a", ResultCode::BufferOverflow, "###"},
        {"empty text into size 1", 1, "", ResultCode::Success, "#"},
        {"empty text into size 0", 0, "", ResultCode::BufferOverflow, ""},
    };
    for (const RawCase& c : cases) {
        std::string buffer = Buffer(c.size);
        EXPECT_EQ(WriteRawText(c.text, buffer.data(), c.size), c.result) << c.label;
        EXPECT_EQ(buffer, c.bytes + Slack()) << c.label;
    }
}

// ---- lines ------------------------------------------------------------------------------

struct LinesCase {
    const char* label;
    // Decides whether separators appear, because the writer looks at what the buffer already
    // holds.
    char fill;
    int32_t size;
    std::vector<std::string> lines;
    int32_t appended;   // how many Append calls succeed (the writer stops at the first failure)
    std::string bytes;  // buffer[0 .. size-1] as expected
};

// After a line, a separator is written only if the byte there is not NUL. Filled with spaces, "ab"
// and "cd" take three bytes each, so size 5 leaves two for "cd" and it fails. Filled with zeros,
// no separator is written and three bytes are left, which is enough. A line must be shorter than
// the space remaining.
TEST(LineWriterTest, SeparatesOnlyWhereTheBufferHasNoNul) {
    // Built by count, because a "\0" literal would be taken as an empty string and add nothing.
    const std::string z(1, '\0');
    const LinesCase cases[] = {
        {"space-filled: line feeds", ' ', 10, {"ab", "cd"}, 2, "ab\ncd\n    "},
        {"zero-filled: run together", '\0', 6, {"ab", "cd"}, 2, "abcd" + z + z},
        {"line of exactly the remaining bytes does not fit", ' ', 2, {"ab"}, 0, "  "},
        {"one byte more fits and the separator lands in it", ' ', 3, {"ab"}, 1, "ab\n"},
        {"second line stops, first stays", ' ', 5, {"ab", "cd"}, 1, "ab\n  "},
        {"zero-filled exact room for both", '\0', 5, {"ab", "cd"}, 2, "abcd" + z},
        {"empty line into space buffer adds a separator", ' ', 3, {"", "a"}, 2, "\na\n"},
        {"nothing fits in size 0", ' ', 0, {"a"}, 0, ""},
    };
    for (const LinesCase& c : cases) {
        std::string buffer = Buffer(c.size, c.fill);
        // The slack after the buffer is part of the caller's memory only in the tests.
        for (int32_t i = c.size; i < c.size + kSlack; ++i)
            buffer[static_cast<size_t>(i)] = kSentinel;
        // The fill must be in place before the first Append, which reads it to decide on the
        // separator.
        LineWriter writer(buffer.data(), c.size);
        int32_t appended = 0;
        for (const std::string& line : c.lines) {
            if (!writer.Append(line)) break;
            ++appended;
        }
        EXPECT_EQ(appended, c.appended) << c.label;
        EXPECT_EQ(buffer, c.bytes + Slack()) << c.label;
    }
}

// ---- pair list --------------------------------------------------------------------------

model::Identity Id(const std::string& name, const std::string& version, const std::string& title) {
    return model::Identity{name, model::Version(version), title};
}

class PairListTest : public ::testing::Test {
protected:
    PairListTest()
        : alpha_("Alpha", "1.0", model::Visibility::Visible, 0),
          beta_("beta", "2.5.1", model::Visibility::Visible, 0) {
        // The titles are not among the constructor's arguments, so they are set here, before the
        // components go into the set.
        alpha_.identity.title = "First";
        beta_.identity.title = "Second";
        // Inserted out of order: the writer must follow the set's order (Alpha before beta).
        set_.Insert(&beta_, Id("needB", "3", "Needed by beta"));
        set_.Insert(&alpha_, Id("needA", "1.2", ""));
    }

    // Declared before the set, which is given their addresses: members are destroyed in reverse
    // order, so the components outlive it.
    model::ComponentBase alpha_;
    model::ComponentBase beta_;
    model::ConflictSet set_;
};

// Six fields separated by tabs: name, version and title of the needed identity, then the same of
// the component. An empty field keeps its tab, hence the two in a row after "1.2". The second
// overload takes the component first, so its arguments stand in the opposite order to the output.
TEST_F(PairListTest, LineHoldsIdentityThenItem) {
    EXPECT_EQ(PairLine(*set_.begin()), "needA\t1.2\t\tAlpha\t1.0\tFirst");
    EXPECT_EQ(PairLine(Id("x", "1.0.0", "t"), Id("y", "", "")), "y\t\t\tx\t1.0.0\tt");
}

TEST_F(PairListTest, WritesInSetOrderIntoPreparedAndZeroBuffers) {
    const std::string first = "needA\t1.2\t\tAlpha\t1.0\tFirst";
    const std::string second = "needB\t3\tNeeded by beta\tbeta\t2.5.1\tSecond";
    // The lines are 26 and 40 bytes long, 66 together without separators. In a zero-filled buffer
    // 67 is just enough. In a space-filled one of 66, the first line and its line feed use 27 and
    // leave 39, one short of the second line.
    const int32_t both = static_cast<int32_t>(first.size() + second.size());
    struct Case {
        const char* label;
        char fill;
        int32_t size;
        ResultCode result;
        std::string prefix;  // the buffer must start with these bytes
    };
    const Case cases[] = {
        {"space-filled: one pair a line", ' ', both + 10, ResultCode::Success,
         first + "\n" + second + "\n"},
        {"zero-filled: lines run together", '\0', both + 1, ResultCode::Success,
         first + second + std::string(1, '\0')},
        {"second line does not fit: first stays", ' ', both, ResultCode::BufferOverflow,
         first + "\n" + std::string(second.size() - 1, ' ')},
        {"first line does not fit: nothing written", ' ', static_cast<int32_t>(first.size()),
         ResultCode::BufferOverflow, std::string(first.size(), ' ')},
    };
    for (const Case& c : cases) {
        std::string buffer = Buffer(c.size, c.fill);
        EXPECT_EQ(WritePairList(set_, buffer.data(), c.size), c.result) << c.label;
        // Only the prefix is compared, since the slack holds the row's fill here and not the
        // sentinel.
        EXPECT_EQ(buffer.substr(0, c.prefix.size()), c.prefix) << c.label;
    }
}

// With no pairs there is nothing to store, so even a null buffer of size 0 gives Success and not
// an overflow.
TEST_F(PairListTest, EmptySetWritesNothing) {
    model::ConflictSet empty;
    std::string buffer = Buffer(4);
    EXPECT_EQ(WritePairList(empty, buffer.data(), 4), ResultCode::Success);
    EXPECT_EQ(WritePairList(empty, nullptr, 0), ResultCode::Success);
    EXPECT_EQ(buffer, std::string(4 + kSlack, kSentinel));
}

// ---- handle arrays ------------------------------------------------------------------------

class HandleArrayTest : public ::testing::Test {
protected:
    // The components are held by pointer, so their addresses, and with them the handles, stay the
    // same while the vector grows.
    HandleArrayTest() {
        for (int i = 0; i < 5; ++i) {
            owned_.push_back(std::make_unique<model::ComponentBase>("C" + std::to_string(i), "1",
                                                                    model::Visibility::Visible, 0));
        }
    }

    // The index is not checked, so n may be at most 5, the number of components created.
    std::vector<const model::ComponentBase*> Items(size_t n) const {
        std::vector<const model::ComponentBase*> items;
        for (size_t i = 0; i < n; ++i) items.push_back(owned_[i].get());
        return items;
    }

    RtComponent* Handle(size_t i) const { return ToHandle(owned_[i].get()); }

    std::vector<std::unique_ptr<model::ComponentBase>> owned_;
};

TEST_F(HandleArrayTest, OverflowVariantFailsOnlyWhenOneMoreIsNeeded) {
    // A marker that is only compared and not dereferenced. It is the address of the vector object,
    // so it cannot equal the handle of a component.
    RtComponent* const kUntouched = reinterpret_cast<RtComponent*>(&owned_);
    struct Case {
        size_t items;
        int32_t count;
        int32_t result;
        // Kept apart from the result, which on overflow is an error code and not a number: three
        // items into two slots report BufferOverflow, yet the first two handles are stored.
        size_t stored;
    };
    const Case cases[] = {
        {2, 2, 2, 2}, {3, 2, interface::ToInt(ResultCode::BufferOverflow), 2},
        {0, 2, 0, 0}, {1, 3, 1, 1},
        {5, 5, 5, 5},
    };
    for (const Case& c : cases) {
        // Six slots, one more than the largest count, so in every row at least one slot must keep
        // the marker.
        std::vector<RtComponent*> array(6, kUntouched);
        EXPECT_EQ(WriteHandlesOverflow(Items(c.items), array.data(), c.count), c.result)
            << c.items << " into " << c.count;
        for (size_t i = 0; i < array.size(); ++i) {
            EXPECT_EQ(array[i], i < c.stored ? Handle(i) : kUntouched) << c.items << " slot " << i;
        }
    }
}

// Too many items are no error here: five into two stores the first two and returns 2.
TEST_F(HandleArrayTest, TruncateVariantDropsTheRest) {
    RtComponent* const kUntouched = reinterpret_cast<RtComponent*>(&owned_);
    struct Case {
        size_t items;
        int32_t count;
        int32_t result;
    };
    const Case cases[] = {{5, 2, 2}, {1, 3, 1}, {0, 1, 0}, {3, 3, 3}};
    for (const Case& c : cases) {
        std::vector<RtComponent*> array(6, kUntouched);
        EXPECT_EQ(WriteHandlesTruncate(Items(c.items), array.data(), c.count), c.result)
            << c.items << " into " << c.count;
        for (size_t i = 0; i < array.size(); ++i) {
            // The result is the number stored in this variant, so it also tells which slots must
            // have changed.
            const bool stored = static_cast<int32_t>(i) < c.result;
            EXPECT_EQ(array[i], stored ? Handle(i) : kUntouched) << c.items << " slot " << i;
        }
    }
}

// A refused Store does not change the count, so written() stays at 2. The handle is the
// component's own address under another type. With a count of 0 the writer refuses at once, so a
// null array is allowed.
TEST_F(HandleArrayTest, WriterStopsAtCountAndHandlesAreAddresses) {
    RtComponent* array[2] = {nullptr, nullptr};
    HandleArrayWriter<RtComponent> writer(array, 2);
    EXPECT_TRUE(writer.Store(Handle(0)));
    EXPECT_TRUE(writer.Store(Handle(1)));
    EXPECT_TRUE(writer.full());
    EXPECT_FALSE(writer.Store(Handle(2)));
    EXPECT_EQ(writer.written(), 2);
    EXPECT_EQ(static_cast<void*>(array[0]), static_cast<void*>(owned_[0].get()));
    HandleArrayWriter<RtComponent> none(nullptr, 0);
    EXPECT_FALSE(none.Store(Handle(0)));
}

}  // namespace
}  // namespace rtplan::interface
