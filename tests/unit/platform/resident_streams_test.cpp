// The two byte streams of a hosted session taken apart: where the child's
// output is between sequences, and how the user's terminal input is sorted
// into keys, reports and replies.
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "platform/resident/input_router.h"
#include "platform/resident/output_ground.h"

namespace {

using pc::resident::InputItem;
using pc::resident::InputRouter;
using pc::resident::OutputGround;

struct GroundCase {
    const char* name;
    std::string bytes;
    // Whether the parser should be between sequences once all the bytes are fed in one call.
    bool at_ground;
};

TEST(OutputGround, KnowsWhetherTheStreamIsBetweenSequences)
{
    // An ESC inside an OSC may begin the string terminator, so it only ends with the following
    // backslash. CAN abandons an unfinished CSI. The last byte of the final case would be an 8-bit
    // terminator on its own, but inside a UTF-8 character it is not one.
    const GroundCase cases[] = {
        {"text", "hello", true},
        {"lone ESC", "abc\x1b", false},
        {"CSI parameters", "\x1b[1;3", false},
        {"CSI finished", "\x1b[1;31m", true},
        {"charset designation", "\x1b(", false},
        {"charset finished", "\x1b(B", true},
        {"OSC title", "\x1b]0;title", false},
        {"OSC ended by BEL", "\x1b]0;title\a", true},
        {"OSC ESC not yet ST", "\x1b]0;t\x1b", false},
        {"OSC ended by ST", "\x1b]0;t\x1b\\", true},
        {"DCS", "\x1bP1$r", false},
        {"UTF-8 first byte", "\xe4", false},
        {"UTF-8 two of three", "\xe4\xb8", false},
        {"UTF-8 whole", "\xe4\xb8\xad", true},
        {"CAN cancels", "\x1b[12\x18", true},
        {"BEL in text", "a\ab", true},
        {"a UTF-8 byte inside an OSC is not ST", "\x1b]0;\xe2\x9c\x9c", false},
    };
    for (const GroundCase& c : cases) {
        OutputGround g;
        g.feed(c.bytes);
        EXPECT_EQ(g.at_ground(), c.at_ground) << c.name;
    }
}

TEST(OutputGround, StopsAtTheFirstPointBetweenSequences)
{
    OutputGround g;
    g.feed("x\x1b[3");
    std::string rest = "1mtext\x1b[";
    // With the second argument true, feed stops at the first ground point and returns how many
    // bytes it used. "1m" finishes the CSI begun in the earlier call, so it returns 2 even though
    // text follows.
    EXPECT_EQ(g.feed(rest, true), 2u); // "1m"
    EXPECT_TRUE(g.at_ground());
    // Split UTF-8: ground after the third byte.
    OutputGround u;
    u.feed("\xe4");
    // The two bytes finish the character started by the earlier feed, so ground comes after them
    // and '!' is left.
    EXPECT_EQ(u.feed("\xb8\xad!", true), 2u);
}

// Everything the router gives for some bytes, after the Esc wait if asked.
std::vector<InputItem> route(const std::string& bytes, bool wait = false)
{
    InputRouter r;
    r.add(bytes, 1000);
    std::vector<InputItem> out;
    // At 1000 no time has passed since the bytes were added, so a trailing ESC stays held. At 2000
    // a whole second has passed.
    uint64_t now = wait ? 2000 : 1000;
    while (auto item = r.next(now))
        out.push_back(*item);
    return out;
}

TEST(InputRouter, KeysKeepTheBytesThatMadeThem)
{
    // The ESC that ends the first CSI is followed by 'b' and not read as a prefix. Only the final
    // ESC and 'b' form one key with Alt. The CSI and SS3 forms of the same cursor key must give
    // the same key word.
    auto items = route("a\x1b[A\x1bOA\x1b" "b");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].key.word, 0x1E61);
    EXPECT_EQ(items[1].bytes, "\x1b[A");
    EXPECT_EQ(items[1].key.word, 0x4800);
    EXPECT_EQ(items[2].key.word, 0x4800); // application cursor keys: the same key
    EXPECT_EQ(items[3].key.word, 0x3000); // ESC prefix: Alt-B
    EXPECT_EQ(items[3].key.shift, pc::shift::ALT);
    for (const InputItem& i : items)
        EXPECT_EQ(i.kind, InputItem::Kind::Key);
}

TEST(InputRouter, LoneEscWaitsThenIsTheEscKey)
{
    // A lone ESC may still begin a sequence, so nothing comes out until the wait has passed.
    EXPECT_TRUE(route("\x1b").empty());
    auto items = route("\x1b", true);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].key.word, 0x011B);
}

struct KindCase {
    const char* name;
    std::string bytes;
    InputItem::Kind kind;
};

TEST(InputRouter, SortsRepliesAndReportsFromKeys)
{
    using K = InputItem::Kind;
    // "12;40R" and "1;5R" have the same CSI n;m R shape, yet one is a reply and the other a key,
    // so the router must tell them apart. Every case must also come out as one item carrying its
    // bytes unchanged.
    const KindCase cases[] = {
        {"cursor position report", "\x1b[12;40R", K::Reply},
        {"Ctrl-F3 in the CSI 1;m R form", "\x1b[1;5R", K::Key},
        {"primary device attributes", "\x1b[?62;22c", K::Reply},
        {"secondary device attributes", "\x1b[>41;370;0c", K::Reply},
        {"mode report", "\x1b[?1;2$y", K::Reply},
        {"OSC colour answer", "\x1b]11;rgb:0000/0000/0000\x1b\\", K::Reply},
        {"DCS answer", "\x1bP1$r0m\x1b\\", K::Reply},
        {"SGR mouse", "\x1b[<0;10;5M", K::Report},
        {"focus in", "\x1b[I", K::Report},
        {"kitty Alt-B", "\x1b[98;3u", K::Key},
        {"F5", "\x1b[15~", K::Key},
    };
    for (const KindCase& c : cases) {
        auto items = route(c.bytes);
        ASSERT_EQ(items.size(), 1u) << c.name;
        EXPECT_EQ(items[0].kind, c.kind) << c.name;
        EXPECT_EQ(items[0].bytes, c.bytes) << c.name;
    }
}

TEST(InputRouter, APasteIsTextWhateverKeysItHolds)
{
    // Alt-B's bytes inside the marks, the end mark split across reads,
    // then a key typed after the paste.
    InputRouter r;
    r.add("\x1b[200~a\x1b" "b\x1b[20", 1000);
    std::string bytes;
    std::vector<InputItem> items;
    // One millisecond after the add, the unfinished end mark "\x1b[20" is held back and not given
    // out.
    while (auto item = r.next(1001))
        items.push_back(*item);
    r.add("1~\x1b" "b", 1002);
    while (auto item = r.next(1003))
        items.push_back(*item);
    for (const InputItem& i : items)
        bytes += i.bytes;
    // Joining every item's bytes gives back the input exactly, so nothing is lost or doubled
    // across the two reads.
    EXPECT_EQ(bytes, "\x1b[200~a\x1b" "b\x1b[201~\x1b" "b");
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].kind, InputItem::Kind::Other); // the start mark
    EXPECT_TRUE(items[1].pasted);
    // Inside the paste, ESC b is still decoded as the Alt key but is marked as pasted.
    EXPECT_EQ(items[2].key.word, 0x3000);
    EXPECT_TRUE(items[2].pasted);
    EXPECT_EQ(items[3].kind, InputItem::Kind::Other); // the end mark
    EXPECT_EQ(items[4].key.word, 0x3000);
    EXPECT_FALSE(items[4].pasted);
}

TEST(InputRouter, AReplySplitAcrossReadsWaitsForItsEnd)
{
    InputRouter r;
    r.add("\x1b]11;rgb:00", 1000);
    // The OSC has no terminator yet, so nothing is given out after one millisecond.
    EXPECT_FALSE(r.next(1001).has_value());
    r.add("00/0000/0000\a", 1002);
    auto item = r.next(1003);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->kind, InputItem::Kind::Reply);
    // Once the BEL completes the reply, nothing is left buffered.
    EXPECT_TRUE(r.empty());
}

} // namespace
