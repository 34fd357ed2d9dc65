// Bytes on their way between the child, the tracker and the terminal:
// over-long control sequences cut down before libvterm sees them, and the
// text shown before a session starts.
#include <gtest/gtest.h>

#include <vector>

#include "platform/resident/csi_limiter.h"
#include "platform/resident/screen_tracker.h"
#include "platform/resident/start_text.h"
#include "platform/resident/tracked_cell.h"

namespace {

std::string args(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += i ? ";1" : "1";
    return s;
}

TEST(CsiLimiter, KeepsSixteenArgumentsAndTheFinalByte)
{
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain text", "hello", "hello"},
        {"short sequence", "\x1b[1;31mA", "\x1b[1;31mA"},
        {"sixteen arguments", "\x1b[" + args(16) + "m", "\x1b[" + args(16) + "m"},
        {"twenty arguments", "\x1b[" + args(20) + "mX", "\x1b[" + args(16) + "mX"},
        {"colon sub-arguments", "\x1b[" + std::string(20, ':') + "m", "\x1b[" + std::string(15, ':') + "m"},
        {"C1 CSI", "\xc2\x9b" + args(18) + "m", "\x1b[" + args(16) + "m"},
        {"ESC restarts", "\x1b[" + args(17) + "\x1b[2J", "\x1b[" + args(16) + "\x1b[2J"},
        {"control between ESC and [", "\x1b\b[" + args(20) + "m", "\x1b\b[" + args(16) + "m"},
        {"high bytes between ESC and [", "\x1b\xff\x16[" + args(20) + "m", "\x1b\xff\x16[" + args(16) + "m"},
        {"separators outside CSI", "\x1b]0;" + std::string(30, ';') + "\x07", "\x1b]0;" + std::string(30, ';') + "\x07"},
        {"CSI after an escape intermediate", "\x1b/[" + args(20) + "m", "\x1b/[" + args(16) + "m"},
        {"OSC after an escape intermediate", "\x1b/]" + std::string(30, ';') + "\x07", "\x1b/]" + std::string(30, ';') + "\x07"},
        {"escape ended by an intermediate then a final", "\x1b(0" + args(20), "\x1b(0" + args(20)},
    };
    for (const Case& c : cases) {
        pc::resident::CsiLimiter limiter;
        std::string out;
        limiter.filter(c.in, out);
        EXPECT_EQ(out, c.out) << c.name;
    }
}

TEST(CsiLimiter, SequenceSplitAcrossBatches)
{
    pc::resident::CsiLimiter limiter;
    std::string in = "\x1b[" + args(20) + "mZ";
    std::string out;
    for (char ch : in)
        limiter.filter(std::string_view(&ch, 1), out);
    EXPECT_EQ(out, "\x1b[" + args(16) + "mZ");
}

TEST(ScreenTracker, SurvivesOutputThatCrashesLibvterm)
{
    pc::resident::ScreenTracker t(2, 8);
    t.feed("\x1b[" + args(40) + "mA");
    t.feed("\x1b[" + std::string(40, ':') + "mB");
    auto s = t.snapshot();
    EXPECT_EQ(pc::resident::pc_cell(s.at(0, 0), true).ch, 'A');
    EXPECT_EQ(pc::resident::pc_cell(s.at(0, 1), true).ch, 'B');

    pc::resident::ScreenTracker narrow(2, 1);
    narrow.feed("\xec\xa4\xa4x"); // a double-width character
    narrow.resize(3, 1);
    narrow.feed("\xec\xa4\xa4");
    auto n = narrow.snapshot();
    EXPECT_GE(n.cols, 2);
    EXPECT_LT(n.cursor_col, n.cols);

    // A repeat of a double-width character from the last column.
    pc::resident::ScreenTracker wide(2, 21);
    wide.feed("\x1b[3g#\xe6\x97\xa5\t\x1b[b");
    auto w = wide.snapshot();
    EXPECT_EQ(pc::resident::pc_cell(w.at(0, 0), true).ch, '#');
}

} // namespace

namespace {

TEST(StartText, ClearsTheScreenThenEndsEveryLineWithCrLf)
{
    std::string t = pc::resident::start_text_bytes({{"a"}, {"b", true}, {""}});
    EXPECT_EQ(t, "\x1b[0m\x1b[H\x1b[2Ja\r\n\x1b[1mb\x1b[0m\r\n\r\n");
}

} // namespace

namespace {

TEST(CsiLimiter, RepeatBeforeAnyCharacterGetsAnIgnoredFinal)
{
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"repeat first", "\x1b[b", "\x1b[~"},
        {"with a count and a control inside", "\x1b[\x05" "3b", "\x1b[\x05" "3~"},
        {"after a title string", "\x1b]0;title\x07\x1b[b", "\x1b]0;title\x07\x1b[~"},
        {"after a charset switch", "\x1b(0\x1b[b", "\x1b(0\x1b[~"},
        {"after a cut UTF-8 sequence", "\xf1\x1b[\x05" "b", "\x1b[\x05~"},
        {"after a character", "x\x1b[b", "x\x1b[b"},
        {"private sequences keep their final", "\x1b[?1b", "\x1b[?1b"},
        {"after an escape intermediate", "\x1b/[b", "\x1b/[~"},
        {"of a wide character", "\xe4\xb8\xad\t\x1b[3b", "\xe4\xb8\xad\t\x1b[3~\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad"},
        {"of a two-byte character, count missing", "\xc3\xa9\x1b[b", "\xc3\xa9\x1b[~\xc3\xa9"},
        {"of ASCII after other text", "\xc3\xa9x\x1b[2b", "\xc3\xa9x\x1b[2b"},
        {"of ASCII after a control", "x\t\x1b[2b", "x\t\x1b[2b"},
        {"after a character cut short", "x\xe4\xa4\xff\x9d\x1b[b", "x\xff\x9d\x1b[~"},
        {"after a stray continuation byte", "x\x9d\x1b[b", "x\x9d\x1b[~"},
        {"of a character after CAN ended an escape", "\x1b'\x18\xe4\xb8\xad\x1b[b", "\x1b'\x18\xe4\xb8\xad\x1b[~\xe4\xb8\xad"},
        {"of a character after ESC X, which libvterm prints", "\x1bX\xe4\xb8\xad\x1b[b", "\x1bX\xe4\xb8\xad\x1b[~\xe4\xb8\xad"},
    };
    for (const Case& c : cases) {
        pc::resident::CsiLimiter limiter;
        std::string out;
        limiter.filter(c.in, out);
        EXPECT_EQ(out, c.out) << c.name;
    }
}

TEST(ScreenTracker, RepeatBeforeAnyCharacterDoesNotHang)
{
    pc::resident::ScreenTracker t(19, 60);
    t.feed("\x1b]0;title\x07\x1b[b");
    t.feed("ab\x1b[2b");
    auto s = t.snapshot();
    EXPECT_EQ(pc::resident::pc_cell(s.at(0, 0), true).ch, 'a');
    EXPECT_EQ(pc::resident::pc_cell(s.at(0, 3), true).ch, 'b');
    EXPECT_EQ(s.cursor_col, 4);
}

} // namespace

namespace {

TEST(ScreenTracker, RepeatAfterBytesLibvtermIgnoresDoesNotHang)
{
    pc::resident::ScreenTracker t(4, 10);
    t.feed("\x1b\x84[\x05" "b");
    auto s = t.snapshot();
    EXPECT_EQ(s.cursor_row, 0);
    EXPECT_EQ(pc::resident::pc_cell(s.at(0, 0), true).ch, ' ');
}

} // namespace

namespace {

TEST(ScreenTracker, SemicolonsAndColonsAfterAnEscapeIntermediate)
{
    // libvterm takes ESC / [ for a CSI: more than 16 arguments crash it,
    // and a repeat before any character makes it loop.
    pc::resident::ScreenTracker t(24, 80);
    t.feed("\x1b/[;;;;;::::::;;;:::");
    t.feed("\r\nmok"); // the controls are carried out inside the sequence
    auto s = t.snapshot();
    EXPECT_EQ(s.cursor_row, 1);
    EXPECT_EQ(pc::resident::pc_cell(s.at(1, 0), true).ch, 'o');

    pc::resident::ScreenTracker first(4, 10);
    first.feed("\x1b/[bx");
    EXPECT_EQ(pc::resident::pc_cell(first.snapshot().at(0, 0), true).ch, 'x');
}

} // namespace

namespace {

TEST(ScreenTracker, MarginsBeyondAResizedScreenAreReset)
{
    // libvterm keeps a top or left margin past the new size and then moves
    // a negative number of cells; terminals reset the margins on a resize.
    pc::resident::ScreenTracker rows(50, 50);
    rows.feed("\x1b[10r\x1b[3;4H");
    rows.resize(2, 50);
    rows.feed("x\n\n\ny");
    auto r = rows.snapshot();
    EXPECT_EQ(r.cursor_row, 1);
    EXPECT_EQ(pc::resident::pc_cell(r.at(1, 4), true).ch, 'y');

    pc::resident::ScreenTracker cols(10, 50);
    cols.feed("\x1b[?69h\x1b[30;40s\x1b[2;5H");
    cols.resize(10, 8);
    cols.feed("abcdefghij\x1b[@\x1b[P");
    auto c = cols.snapshot();
    EXPECT_EQ(pc::resident::pc_cell(c.at(1, 4), true).ch, 'a');
}

} // namespace

namespace {

TEST(CsiLimiter, C1ControlsInUtf8AreDroppedAndCsiBecomesEscBracket)
{
    struct Case {
        const char* name;
        std::vector<std::string> in; // in pieces
        std::string out;
    };
    const Case cases[] = {
        {"next line", {"a\xc2\x85" "b"}, "ab"},
        {"CSI", {"\xc2\x9b" "1m"}, "\x1b[1m"},
        {"lead split from the CSI", {"\xc2", "\x9b" "2J"}, "\x1b[2J"},
        {"Latin-1 text stays", {"\xc2\xa9\xc2", "\xb5"}, "\xc2\xa9\xc2\xb5"},
        {"a cut lead, then a C1 control", {"\xc2\xc2\x9b" "m"}, "\x1b[m"},
        {"a character cut short by ESC is dropped", {"\xe4\xb8\x1b[m"}, "\x1b[m"},
        {"cut short by a control", {"\xc2\x18\x9b" "1"}, "\x18\x9b" "1"},
        {"cut short by a sequence", {"\xc2\x1b[4h\x98\xa9"}, "\x1b[4h\x98\xa9"},
        {"cut short by text", {"\xf8\xc2\xff\x98=\xe4" "a"}, "\xff\x98=a"},
        {"after a CSI a high byte ended", {"\x1b[4\xc8\xc2\x9bH"}, "\x1b[4\x18\x1b[H"},
        {"a lead that ends a CSI, then its C1 continuation", {"\x1b[:?25\xc2\x9b\x9a"},
         "\x1b[:?25\x18\x9b\x9a"},
        {"a character whose lead ends a CSI", {"\x1b[4\xc3\xa9m"}, "\x1b[4\x18\xa9m"},
        {"DEL inside an escape", {"\x1b\x7f[" + args(20) + "m"}, "\x1b\x7f[" + args(16) + "m"},
    };
    for (const Case& c : cases) {
        pc::resident::CsiLimiter limiter;
        std::string out;
        for (const std::string& piece : c.in)
            limiter.filter(piece, out);
        EXPECT_EQ(out, c.out) << c.name;
    }
}

TEST(ScreenTracker, OutputThatCrashedLibvtermInTheFuzzer)
{
    // A wide character repeated from the last column; a C1 control in
    // UTF-8 printed in insert mode; DEL between ESC and a long CSI.
    pc::resident::ScreenTracker wide(5, 10);
    wide.feed("\xe4\xb8\xad\x1b[10G\x1b[b");
    auto w = wide.snapshot();
    EXPECT_EQ(w.at(1, 0).chars[0], 0x4E2Du);

    pc::resident::ScreenTracker insert(5, 10);
    insert.feed("\x1b[4h\xc2\x85x\xc2\x9b" "1mz");
    auto i = insert.snapshot();
    EXPECT_EQ(pc::resident::pc_cell(i.at(0, 0), true).ch, 'x');
    EXPECT_EQ(pc::resident::pc_cell(i.at(0, 1), true).ch, 'z');
    EXPECT_TRUE(i.at(0, 1).bold);

    // A character cut short, then a sequence, then text: libvterm stored
    // one code point past its array.
    pc::resident::ScreenTracker cut(1, 2);
    cut.feed("\xc2\x1bh4[\x1b[4h\x98" "1");
    EXPECT_EQ(cut.snapshot().cols, 2);

    // An SGR the shadow drops must not take with it the ESC that ended
    // the sequence before: the two would make one of 17 arguments.
    pc::resident::ScreenTracker joined(5, 10);
    joined.feed("\x1b[;;:;:::\x1b[:m;::;:::::3mok");
    EXPECT_EQ(joined.snapshot().rows, 5);

    // A lead byte that ends a CSI, then a C1 continuation: libvterm took
    // the two for a C1 control as text, on one column in insert mode.
    pc::resident::ScreenTracker ended(21, 1);
    ended.feed("\x1b[4h\x1b[:?25\xc2\x9b\x9a");
    EXPECT_EQ(ended.snapshot().rows, 21);

    pc::resident::ScreenTracker del(5, 10);
    del.feed("\x1b\x7f[" + args(30) + "\nmok");
    EXPECT_EQ(pc::resident::pc_cell(del.snapshot().at(1, 0), true).ch, 'o');
}

} // namespace
