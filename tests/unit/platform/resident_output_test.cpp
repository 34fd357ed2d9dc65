// Bytes on their way between the child, the tracker and the terminal:
// over-long control sequences cut down before libvterm sees them, and the
// text shown before a session starts.
#include <gtest/gtest.h>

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
        {"C1 CSI", "\xc2\x9b" + args(18) + "m", "\xc2\x9b" + args(16) + "m"},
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
        {"after a cut UTF-8 sequence", "\xf1\x1b[\x05" "b", "\xf1\x1b[\x05~"},
        {"after a character", "x\x1b[b", "x\x1b[b"},
        {"private sequences keep their final", "\x1b[?1b", "\x1b[?1b"},
        {"after an escape intermediate", "\x1b/[b", "\x1b/[~"},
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
