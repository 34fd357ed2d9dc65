// The pieces of the box's way on and off the terminal that can be tried
// without one: the question whether the terminal keeps an alternate
// screen, and a tracked row painted again as the child wrote it.
#include <gtest/gtest.h>

#include "platform/resident/alt_screen_probe.h"
#include "platform/resident/overlay_painter.h"
#include "platform/resident/redraw_nudge.h"
#include "platform/resident/screen_tracker.h"

namespace {

using pc::resident::AltScreenProbe;
using pc::resident::ScreenTracker;

// Each case feeds its reads in order, then checks the verdict and every byte that was not part of
// an answer. Two identical answers make keeps_alt_screen() true and two different ones false.
// Typed keys come back in order, even one that starts with Esc and '[' as an answer does.
TEST(AltScreenProbe, TwoEqualAnswersMeanTheTerminalKeepsItsMainScreen)
{
    struct Case {
        const char* name;
        std::vector<std::string> reads;
        bool keeps;
        std::string rest;
    };
    const Case cases[] = {
        {"kept", {"\x1b[5;7R\x1b[5;7R"}, true, ""},
        {"ignored", {"\x1b[2;2R\x1b[3;3R"}, false, ""},
        {"keys typed around the answers, split across reads",
         {"a\x1b[5;", "7Rb\x1b", "[5;7Rc\x1b[A"}, true, "abc\x1b[A"},
        {"a key that starts like an answer", {"\x1b[1;5D\x1b[9;9R\x1b[9;9R"}, true, "\x1b[1;5D"},
    };
    for (const Case& c : cases) {
        // Started at 0 and asked at 10. The next test shows ANSWER_MS exceeds 100, so done(10) can
        // only come from the answers, not from the wait running out.
        AltScreenProbe probe(0);
        std::string rest;
        for (const std::string& r : c.reads)
            rest += probe.take(r, 10);
        EXPECT_TRUE(probe.done(10)) << c.name;
        EXPECT_EQ(probe.keeps_alt_screen(), c.keeps) << c.name;
        // What take() passed on plus what release() still holds must equal rest exactly, so no
        // byte is lost or doubled.
        EXPECT_EQ(rest + probe.release(), c.rest) << c.name;
    }
}

TEST(AltScreenProbe, NoAnswerInTimeIsNoAndKeysHeldMeanwhileArePassedOn)
{
    AltScreenProbe probe(1000);
    EXPECT_EQ(probe.take("x\x1b", 1100), "x"); // Esc may begin an answer
    EXPECT_FALSE(probe.done(1100));
    // With no answer by ANSWER_MS after the start, the wait ends and the verdict is no.
    EXPECT_TRUE(probe.done(1000 + AltScreenProbe::ANSWER_MS));
    EXPECT_FALSE(probe.keeps_alt_screen());
    // The held Esc is handed back, not dropped, once the probe gives up.
    EXPECT_EQ(probe.release(), "\x1b");
}

TEST(RedrawNudge, TheSizeComesBackOnceTheChildHasDrawnOrAfterAWhile)
{
    using pc::resident::RedrawNudge;
    RedrawNudge drew;
    drew.start(1000);
    // Without output, QUIET_MS is not enough; only LONGEST_MS from the start makes it due.
    EXPECT_FALSE(drew.due(1000 + RedrawNudge::QUIET_MS)) << "nothing drawn yet";
    drew.saw_output(1010);
    drew.saw_output(1020);
    EXPECT_FALSE(drew.due(1020 + RedrawNudge::QUIET_MS - 1));
    EXPECT_TRUE(drew.due(1020 + RedrawNudge::QUIET_MS));
    // The quiet time counts from the latest output: output at 1020, asked at 1030, leaves QUIET_MS
    // - 10.
    EXPECT_EQ(drew.wait_ms(1030), RedrawNudge::QUIET_MS - 10);

    RedrawNudge silent;
    silent.start(1000);
    EXPECT_TRUE(silent.due(1000 + RedrawNudge::LONGEST_MS));
    silent.finish();
    EXPECT_FALSE(silent.due(5000));
    EXPECT_EQ(silent.wait_ms(5000), -1);
    silent.saw_output(5000); // output after the end changes nothing
    EXPECT_FALSE(silent.active());
}

// Row 0 of what a terminal with libvterm's widths shows after the painted
// row, as text.
std::string repainted(const pc::resident::ScreenSnapshot& s, std::string* bytes = nullptr)
{
    std::string out;
    pc::resident::paint_row(s, 0, out);
    if (bytes)
        *bytes = out;
    // A tracker of the same size plays the terminal. Text is written to it first so that row 0
    // holds leftovers the paint has to clear.
    ScreenTracker terminal(s.rows, s.cols);
    terminal.feed("garbage that the paint must clear\r\n" + out);
    auto t = terminal.snapshot();
    std::string text;
    for (int c = 0; c < t.cols; ++c) {
        const auto& cell = t.at(0, c);
        // The right half of a wide character is skipped, so the character appears once and every
        // other column adds one character.
        if (!cell.right_half())
            text += pc::resident::cell_utf8(cell);
    }
    return text;
}

// Each case tracks a child on a 2x10 screen and paints row 0. It checks the text a terminal then
// shows, padded to 10 columns, and a piece the painted bytes must contain, such as an erased run
// sent as a move of 3 rather than spaces.
TEST(PaintRow, ARowComesBackAsTheTerminalShowedIt)
{
    struct Case {
        const char* name;
        std::string child;
        std::string shown;   // row 0 after the paint
        std::string in_bytes; // a piece the paint must send
    };
    const Case cases[] = {
        {"plain text and an erased run keep their places", "ab\x1b[3Ccd", "ab   cd   ", "\x1b[3C"},
        {"a coloured erase is erased again", "a\x1b[44m\x1b[K\x1b[0m\x1b[1;5Hb", "a   b     ",
         "\x1b[0;44m\x1b[3X"},
        {"a wide character", "\xe4\xb8\xad" "x", "\xe4\xb8\xadx       ", "\xe4\xb8\xadx"},
        {"its right half written over: the left half is blank",
         "\xe4\xb8\xad\xe4\xb8\xad\x1b[1;2Hx", " x\xe4\xb8\xad      ", " x"},
        {"its left half written over: the right half is blank", "\xe4\xb8\xad" "y\x1b[1;1Hx",
         "x y       ", "x\x1b[1Cy"},
        {"line drawing drawn again with the DEC set", "\x1b(0lqk\x1b(B", "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90       ",
         "\x1b(0lqk\x1b(B"},
        {"renditions beyond libvterm's", "\x1b[4;58;5;196mu\x1b[m", "u         ",
         "\x1b[0;4;58;5;196mu"},
    };
    for (const Case& c : cases) {
        ScreenTracker t(2, 10);
        t.feed(c.child);
        std::string bytes;
        EXPECT_EQ(repainted(t.snapshot(), &bytes), c.shown) << c.name;
        // Only containment is checked, so the paint may add positioning or pen resets around the
        // piece.
        EXPECT_NE(bytes.find(c.in_bytes), std::string::npos) << c.name << ": " << bytes;
    }
}

} // namespace
