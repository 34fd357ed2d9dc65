// ANSI writer: the exact bytes sent for a frame, its changes and the cursor.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include <vterm.h>

#include "platform/host/ansi_writer.h"
#include "platform/resident/tracked_cell.h"

namespace {

using pc::AnsiWriter;
using pc::Cell;
using pc::CursorShape;
using pc::Frame;

// Resets attributes, homes the cursor and clears the screen. Every full repaint starts with this.
const std::string CLEAR = "\x1b[0m\x1b[H\x1b[2J";

// A small screen of blanks in light grey on black with the cursor off, so
// that only the cells a test changes produce output.
Frame blank_frame(int rows = 2, int cols = 3)
{
    Frame f(rows, cols);
    f.cursor.visible = false;
    return f;
}

struct AnsiWriterTest : ::testing::Test {
    // The two flags are colour and UTF-8, the same positions that pen_change and the glyph tests
    // vary.
    AnsiWriter writer{pc::DisplayStyle{true, true}};
    Frame frame = blank_frame();

    // Send the blank frame, so that the next render sends differences only.
    void settle() { writer.render(frame); }
};

TEST_F(AnsiWriterTest, FirstFrameClearsAndSendsEveryCell)
{
    std::string out = writer.render(frame);
    // The first frame sends one colour for all cells, separates rows with "\r\n" (none after the
    // last row) and ends by hiding the cursor.
    EXPECT_EQ(out, CLEAR + "\x1b[37;40m   \r\n   \x1b[?25l");
}

TEST_F(AnsiWriterTest, UnchangedFrameSendsNothing)
{
    settle();
    EXPECT_EQ(writer.render(frame), "");
}

TEST_F(AnsiWriterTest, OnlyChangedCellsAreSent)
{
    settle();
    frame.at(1, 1) = Cell{'X', 0x1E};
    // After the first frame, the writer reaches cell 1,1 with a carriage return and one step
    // right. Attribute 0x1E gives foreground 0xE, which is 93, on background 1, which is 44.
    EXPECT_EQ(writer.render(frame), "\r\x1b[C\x1b[93;44mX");
}

TEST_F(AnsiWriterTest, NeighbouringCellsShareOneMoveAndOneColour)
{
    settle();
    frame.at(0, 0) = Cell{'a', 0x4F};
    frame.at(0, 1) = Cell{'b', 0x4F};
    // Two neighbouring cells in one attribute share a single home move and a single colour code,
    // 97;41 for 0x4F.
    EXPECT_EQ(writer.render(frame), "\x1b[H\x1b[97;41mab");
}

TEST_F(AnsiWriterTest, ColourIsNotRepeatedAcrossFrames)
{
    settle();
    frame.at(0, 0) = Cell{'a', 0x4F};
    writer.render(frame);
    frame.at(1, 2) = Cell{'b', 0x4F};
    // The pen is still 0x4F from the previous frame, so 'b' needs only the move.
    EXPECT_EQ(writer.render(frame), "\x1b[2;3Hb");
}

TEST_F(AnsiWriterTest, AfterTheLastColumnTheCursorIsMovedExplicitly)
{
    settle();
    frame.at(0, 2) = Cell{'a', 0x07};
    frame.at(1, 0) = Cell{'b', 0x07};
    // The terminal's cursor waits to wrap after column 3: only a carriage
    // return brings it back for sure.
    EXPECT_EQ(writer.render(frame), "\x1b[1;3Ha\r\nb");
}

TEST_F(AnsiWriterTest, InvalidateAndNewSizeRepaintEverything)
{
    settle();
    writer.invalidate();
    // rfind at position 0 checks that the output starts with CLEAR.
    EXPECT_EQ(writer.render(frame).rfind(CLEAR, 0), 0u);
    Frame bigger = blank_frame(3, 3);
    // A different frame size repaints everything, without an invalidate call.
    EXPECT_EQ(writer.render(bigger), CLEAR + "\x1b[37;40m   \r\n   \r\n   \x1b[?25l");
}

TEST_F(AnsiWriterTest, CursorShapePlaceAndVisibility)
{
    settle();
    // The cursor fields are row, column, visible and shape.
    frame.cursor = {1, 2, true, CursorShape::Underline};
    // The shape code comes first, then the move from the start of row 1 to column 2, then showing
    // the cursor.
    EXPECT_EQ(writer.render(frame), "\x1b[3 q\r\x1b[2C\x1b[?25h");
    frame.cursor.col = 0;
    // Only the move is sent, because shape and visibility are unchanged.
    EXPECT_EQ(writer.render(frame), "\r");
    frame.cursor.shape = CursorShape::Block;
    EXPECT_EQ(writer.render(frame), "\x1b[1 q");
    frame.cursor.visible = false;
    EXPECT_EQ(writer.render(frame), "\x1b[?25l");
    // Outside the frame (a terminal smaller than the screen): hidden.
    frame.cursor = {5, 0, true, CursorShape::Block};
    // Row 5 lies outside a two-row frame, and the cursor is already hidden, so nothing is sent.
    EXPECT_EQ(writer.render(frame), "");
}

TEST_F(AnsiWriterTest, CursorReturnsToItsPlaceAfterDrawing)
{
    frame.cursor = {0, 0, true, CursorShape::Underline};
    settle();
    frame.at(1, 1) = Cell{'z', 0x07};
    // The drawing starts from the cursor's own place at 0,0, and afterwards the writer sends it
    // back home.
    EXPECT_EQ(writer.render(frame), "\r\n\x1b[Cz\x1b[H");
}

struct MoveCase {
    int from_row, from_col, row, col;
    const char* bytes;
};

TEST(AnsiWriterMoves, TheShortestMoveThatIsSafe)
{
    // Each case lists the bytes expected for one move: a single control for column 0, one step
    // left or the next row start, CUF/CUB for other steps in the row, and otherwise an absolute
    // 1-based position. For example, 4,1 is sent as 5;2.
    const MoveCase cases[] = {
        {2, 5, 2, 5, ""},
        {2, 5, 2, 0, "\r"},
        {2, 5, 2, 4, "\b"},
        {2, 5, 2, 6, "\x1b[C"},
        {2, 5, 2, 2, "\x1b[3D"},
        {2, 5, 3, 0, "\r\n"},
        {2, 5, 1, 5, "\x1b[A"},
        {2, 5, 0, 0, "\x1b[H"},
        {2, 5, 4, 1, "\x1b[5;2H"},
        {0, 0, 5, 9, "\x1b[6;10H"},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from_row << "," << c.from_col << " to " << c.row
                                        << "," << c.col);
        // A fresh writer is used for each case, so the first render paints everything and leaves
        // the tracked cursor at the from place. The second render then holds only the move.
        AnsiWriter writer{pc::DisplayStyle{true, true}};
        Frame frame(6, 10);
        frame.cursor = {c.from_row, c.from_col, true, CursorShape::Underline};
        writer.render(frame);
        frame.cursor.row = c.row;
        frame.cursor.col = c.col;
        EXPECT_EQ(writer.render(frame), c.bytes);
    }
}

TEST_F(AnsiWriterTest, ShortGapsInTheSameColourAreSentAgainInsteadOfMoved)
{
    // Cell 5 gets reverse attribute 0x70, so the gap at 'f' differs in colour from its neighbours.
    frame = blank_frame(1, 8);
    for (int c = 0; c < 8; ++c)
        frame.at(0, c) = Cell{uint8_t('a' + c), 0x07};
    frame.at(0, 5).attr = 0x70;
    settle();
    frame.at(0, 2).ch = 'X';
    frame.at(0, 4).ch = 'Y'; // 'd' between them is sent again
    frame.at(0, 6).ch = 'Z'; // 'f' between them is in another colour
    // Resending 'd' costs one byte, while the step over 'f' uses "\x1b[C", because sending 'f'
    // would need a colour change.
    EXPECT_EQ(writer.render(frame), "\r\x1b[2CXdY\x1b[CZ");
}

struct PenCase {
    uint8_t from, to;
    const char* bytes; // between the two characters
};

// Two cells side by side in two attributes: what changes the pen between them.
std::string pen_change(bool colour, const PenCase& c)
{
    AnsiWriter writer{pc::DisplayStyle{colour, true}};
    Frame frame = blank_frame(1, 2);
    // Output for the test is "a", the pen bytes, 'b' and the hide tail. The substring drops the
    // 'a', the single-byte 'b' and the tail.
    frame.at(0, 0) = Cell{'a', c.from};
    frame.at(0, 1) = Cell{'b', c.to};
    // ... a <pen> b, or a blank for an invisible b, then the cursor hidden.
    std::string out = writer.render(frame);
    const std::string tail = "\x1b[?25l";
    std::size_t a = out.find('a');
    // "?" is returned when the output has no 'a' or is too short to hold that layout.
    if (a == std::string::npos || out.size() < a + 2 + tail.size())
        return "?";
    return out.substr(a + 1, out.size() - tail.size() - a - 2);
}

TEST(AnsiWriterPen, OnlyWhatChangesIsSentAndLostFlagsReset)
{
    // Only the changed parts are sent: 97 for bright, 44 for the background, 5 for blink. Leaving
    // blink needs a full reset with 0, which then restates 37;40.
    const PenCase colour[] = {
        {0x07, 0x07, ""},
        {0x07, 0x0F, "\x1b[97m"},
        {0x07, 0x17, "\x1b[44m"},
        {0x07, 0x1F, "\x1b[97;44m"},
        {0x07, 0x87, "\x1b[5m"},
        {0x87, 0x07, "\x1b[0;37;40m"},
        {0x87, 0x9E, "\x1b[93;44m"},
    };
    for (const PenCase& c : colour)
        EXPECT_EQ(pen_change(true, c), c.bytes) << std::hex << int(c.from) << " " << int(c.to);
    // In monochrome: 0x02 draws like 0x07, so nothing is sent. Bright is 1, and losing bright
    // needs 0. Underline (foreground 1) plus bright adds only 1, while underline to reverse resets
    // first.
    const PenCase mono[] = {
        {0x07, 0x02, ""},
        {0x07, 0x0F, "\x1b[1m"},
        {0x0F, 0x07, "\x1b[0m"},
        {0x01, 0x09, "\x1b[1m"},
        {0x01, 0x70, "\x1b[0;7m"},
        {0x70, 0xF0, "\x1b[5m"},
        {0x0F, 0x08, "\x1b[0m"}, // invisible
    };
    for (const PenCase& c : mono)
        EXPECT_EQ(pen_change(false, c), c.bytes) << std::hex << int(c.from) << " " << int(c.to);
}

struct SgrCase {
    uint8_t attr;
    const char* colour;
    const char* mono;
};

TEST(AnsiWriterSgr, PcAttributesInColourAndMonochrome)
{
    // sgr always starts with 0. Colour then gives foreground, background and 5 for blink.
    // Monochrome gives 1 for bright, 4 for foreground 1, 7 for 0x70 and 5 for blink.
    const SgrCase cases[] = {
        {0x07, "\x1b[0;37;40m", "\x1b[0m"},      // light grey on black / normal
        {0x01, "\x1b[0;34;40m", "\x1b[0;4m"},    // blue / underline
        {0x09, "\x1b[0;94;40m", "\x1b[0;1;4m"},  // light blue / bright underline
        {0x0F, "\x1b[0;97;40m", "\x1b[0;1m"},    // white / bright
        {0x06, "\x1b[0;33;40m", "\x1b[0m"},      // brown
        {0x03, "\x1b[0;36;40m", "\x1b[0m"},      // cyan
        {0x05, "\x1b[0;35;40m", "\x1b[0m"},      // magenta
        {0x70, "\x1b[0;30;47m", "\x1b[0;7m"},    // black on light grey / reverse
        {0xF0, "\x1b[0;30;47;5m", "\x1b[0;7;5m"}, // reverse, blinking
        {0x87, "\x1b[0;37;40;5m", "\x1b[0;5m"},  // blinking
        {0xCE, "\x1b[0;93;41;5m", "\x1b[0;1;5m"}, // yellow on red, blinking
        {0x2A, "\x1b[0;92;42m", "\x1b[0;1m"},    // light green on green
        {0x00, "\x1b[0;30;40m", "\x1b[0m"},      // black on black / invisible
    };
    AnsiWriter colour{pc::DisplayStyle{true, true}};
    AnsiWriter mono{pc::DisplayStyle{false, true}};
    for (const SgrCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "attr " << std::hex << int(c.attr));
        EXPECT_EQ(colour.sgr(c.attr), c.colour);
        EXPECT_EQ(mono.sgr(c.attr), c.mono);
    }
}

TEST(AnsiWriterGlyph, InvisibleMonochromeCellsShowBlank)
{
    AnsiWriter mono{pc::DisplayStyle{false, true}};
    // Each of these has fg and bg 0 once bits 0x88 are masked off, so the character is replaced by
    // a blank.
    for (int attr : {0x00, 0x08, 0x80, 0x88})
        EXPECT_EQ(mono.glyph(Cell{'X', uint8_t(attr)}), " ") << attr;
    EXPECT_EQ(mono.glyph(Cell{'X', 0x70}), "X");
}

TEST(AnsiWriterGlyph, Cp437AsUtf8OrAsciiByLocale)
{
    // The second flag picks UTF-8 or ASCII output for the same cell bytes.
    AnsiWriter utf8{pc::DisplayStyle{true, true}};
    AnsiWriter ascii{pc::DisplayStyle{true, false}};
    EXPECT_EQ(utf8.glyph(Cell{0xC4, 0x07}), "\u2500"); // horizontal box line
    EXPECT_EQ(utf8.glyph(Cell{0xE1, 0x07}), "\u00DF");
    // In ASCII the box line becomes '-', and NUL shows as a blank in both modes.
    EXPECT_EQ(ascii.glyph(Cell{0xC4, 0x07}), "-");
    EXPECT_EQ(utf8.glyph(Cell{0x00, 0x07}), " ");
    EXPECT_EQ(ascii.glyph(Cell{0x00, 0x07}), " ");
    EXPECT_EQ(ascii.glyph(Cell{'A', 0x07}), "A");
    // Control codes never reach an ASCII terminal as controls.
    for (int ch = 1; ch < 32; ++ch) {
        char c = ascii.glyph(Cell{uint8_t(ch), 0x07})[0];
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << ch;
    }
}

struct ShapeCase {
    uint8_t start, end;
    bool mode7;
    CursorShape shape;
};

TEST(CursorShapeFor, NormalCursorsUnderlineInsertAndBlockCursorsBlock)
{
    // A cursor on the last two scan lines (6-7, or 11-12 in mode 7) is an underline. One starting
    // higher, from 5 or from 9 upward, is a block.
    const ShapeCase cases[] = {
        {6, 7, false, CursorShape::Underline},  // normal
        {5, 7, false, CursorShape::Block},      // insert
        {0, 7, false, CursorShape::Block},      // block
        {11, 12, true, CursorShape::Underline}, // mode 7 normal
        {9, 12, true, CursorShape::Block},      // mode 7 insert
        {0, 12, true, CursorShape::Block},
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(pc::cursor_shape_for(c.start, c.end, c.mode7), c.shape)
            << int(c.start) << "-" << int(c.end);
}

// --- what a terminal shows ---------------------------------------------

// A terminal emulator fed the writer's bytes, to read back what it shows.
class Emulator {
public:
    // Registers this object as the callback user data, so on_prop can record cursor visibility.
    // The screen is reset before any bytes are fed.
    Emulator(int rows, int cols) : vt_(vterm_new(rows, cols))
    {
        vterm_set_utf8(vt_.get(), 1);
        screen_ = vterm_obtain_screen(vt_.get());
        callbacks_.settermprop = &Emulator::on_prop;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    void feed(const std::string& bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }
    VTermScreenCell cell(int row, int col) const
    {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
        return c;
    }
    VTermPos cursor() const
    {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
        return pos;
    }
    bool cursor_visible() const { return cursor_visible_; }

private:
    struct Free {
        void operator()(VTerm* vt) const { vterm_free(vt); }
    };
    static int on_prop(VTermProp prop, VTermValue* value, void* user)
    {
        if (prop == VTERM_PROP_CURSORVISIBLE)
            static_cast<Emulator*>(user)->cursor_visible_ = value->boolean != 0;
        // Returns 1 for every property, including those it ignores.
        return 1;
    }

    std::unique_ptr<VTerm, Free> vt_;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    bool cursor_visible_ = true;
};

int indexed(const VTermColor& c)
{
    // Non-indexed colours give -1, so a default colour never matches an expected index.
    return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -1;
}

// Differences between the frame and the emulator's screen, as text.
std::string mismatches(const AnsiWriter& writer, bool colour, const Frame& frame, const Emulator& term)
{
    std::string out;
    auto note = [&](int r, int c, const char* what) {
        out += std::to_string(r) + "," + std::to_string(c) + " " + what + "; ";
    };
    for (int r = 0; r < frame.rows; ++r)
        for (int c = 0; c < frame.cols; ++c) {
            const Cell cell = frame.at(r, c);
            const VTermScreenCell got = term.cell(r, c);
            std::string ch;
            // An empty cell reads back as a blank, matching what glyph gives for NUL.
            pc::resident::append_utf8(ch, got.chars[0] == 0 ? ' ' : got.chars[0]);
            if (ch != writer.glyph(cell))
                note(r, c, "character");
            // The expected monochrome flags: hidden when fg and bg are 0 after masking with 0x77,
            // reverse for 0x70, bold for the bright bit unless hidden, and underline for
            // foreground 1 unless reverse. Blink is expected in both modes unless the cell is
            // hidden.
            const bool hidden = !colour && (cell.attr & 0x77) == 0;
            const bool reverse = !colour && (cell.attr & 0x77) == 0x70;
            const bool bold = !colour && !hidden && (cell.attr & 0x08);
            const bool underline = !colour && !reverse && (cell.attr & 0x07) == 0x01;
            if (got.attrs.blink != (!hidden && (cell.attr & 0x80) != 0) || got.attrs.bold != bold
                || got.attrs.reverse != reverse || (got.attrs.underline != 0) != underline)
                note(r, c, "flags");
            if (colour) {
                // Bit 7 is blink, so only 3 bits are background. The ansi lambda swaps bits 0 and
                // 2: foreground 0xE gives 6 then 3, plus 8, so index 11.
                int fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 0x07;
                auto ansi = [](int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); };
                if (indexed(got.fg) != ansi(fg & 7) + (fg & 8) || indexed(got.bg) != ansi(bg))
                    note(r, c, "colours");
            } else if (!VTERM_COLOR_IS_DEFAULT_FG(&got.fg) || !VTERM_COLOR_IS_DEFAULT_BG(&got.bg)) {
                note(r, c, "colours");
            }
        }
    if (term.cursor_visible() != frame.cursor.visible)
        out += "cursor visibility; ";
    const VTermPos pos = term.cursor();
    // The place is checked only while the cursor is shown.
    if (frame.cursor.visible && (pos.row != frame.cursor.row || pos.col != frame.cursor.col))
        out += "cursor place; ";
    return out;
}

struct Scribbler {
    std::mt19937 random;
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    Cell cell()
    {
        // The characters include NUL, CP437 box pieces, a control code and 0x7F. The attributes
        // include invisible, blinking and bright ones.
        static constexpr uint8_t chars[] = {' ', 'a', 'Z', '0', 0x00, 0xC4, 0xB3, 0xE1, 0x01, 0x7F};
        static constexpr uint8_t attrs[] = {0x07, 0x0F, 0x17, 0x1F, 0x70, 0xF0, 0x87,
                                            0x01, 0x09, 0x00, 0x08, 0x4E, 0xCE, 0x81};
        return Cell{chars[pick(std::size(chars))], attrs[pick(std::size(attrs))]};
    }
    // A few changes as a program makes them: a cell, a run of cells in one
    // colour, the cursor, now and then a whole new screen.
    void change(Frame& f)
    {
        // Each step makes 0 to 4 changes. Out of 12 picks, 1 fills the whole screen, 3 write a
        // run, 2 move the cursor and 6 change one cell.
        for (int n = pick(5); n > 0; --n) {
            switch (pick(12)) {
            case 0:
                for (Cell& c : f.cells)
                    c = cell();
                break;
            case 1:
            case 2:
            case 3: {
                int r = pick(f.rows), c = pick(f.cols), len = 1 + pick(f.cols);
                Cell run = cell();
                // A run keeps one attribute but takes a fresh character per cell, and it stops at
                // the end of the row.
                for (int i = c; i < f.cols && i < c + len; ++i) {
                    run.ch = cell().ch;
                    f.at(r, i) = run;
                }
                break;
            }
            case 4:
            case 5:
                // pick(4) != 0 leaves the cursor visible three times out of four.
                f.cursor = {pick(f.rows), pick(f.cols), pick(4) != 0,
                            pick(2) ? CursorShape::Block : CursorShape::Underline};
                break;
            default:
                f.at(pick(f.rows), pick(f.cols)) = cell();
            }
        }
    }
};

// Whatever the writer saves on bytes, the terminal must end up showing
// every frame exactly: characters, colours, flags and the cursor.
TEST(AnsiWriterOnATerminal, RandomFramesShowExactly)
{
    // 2 display modes × 2 terminal sizes × 3 seeds, each 400 steps long.
    for (bool colour : {true, false})
        for (int extra : {0, 3}) // a terminal as big as the frame, and a bigger one
            for (unsigned seed = 1; seed <= 3; ++seed) {
                SCOPED_TRACE(testing::Message() << "colour " << colour << " extra " << extra
                                                << " seed " << seed);
                AnsiWriter writer{pc::DisplayStyle{colour, seed != 2}}; // seed 2: ASCII
                Frame frame(7, 11);
                // With extra 3, the terminal is larger than the frame, so the rows and columns
                // beyond it must not disturb what the frame shows.
                Emulator term(frame.rows + extra, frame.cols + extra);
                Scribbler scribble{std::mt19937(seed)};
                for (int step = 0; step < 400; ++step) {
                    scribble.change(frame);
                    // About one step in 50 forces a full repaint in mid-run.
                    if (scribble.pick(50) == 0)
                        writer.invalidate();
                    term.feed(writer.render(frame));
                    std::string wrong = mismatches(writer, colour, frame, term);
                    // ASSERT stops the run at the first wrong step, since every later frame is
                    // sent as differences from a screen that is already wrong.
                    ASSERT_EQ(wrong, "") << "step " << step;
                }
            }
}

} // namespace
