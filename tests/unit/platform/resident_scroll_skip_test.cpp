// Output that scrolls away unseen is not parsed, and that must not change
// what the tracker shows: each stream is tracked with and without skipping,
// fed in the same random pieces, and the two snapshots must agree in every
// field (cells, cursor, pending wrap, modes, pen, character sets, extras).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/resident/screen_tracker.h"
#include "platform/resident/tracked_cell.h"

namespace {

using pc::resident::ScreenSnapshot;
using pc::resident::ScreenTracker;

// Ends any string or sequence left open, as a snapshot must be taken
// between sequences: ST, then CAN.
constexpr std::string_view BETWEEN_SEQUENCES = "\x1b\\\x18";

// Describes one cell for a failure message: its text, its rendition from cell_sgr with the extras
// entry chosen by its tag, its width and its tag.
std::string cell_text(const ScreenSnapshot& s, int row, int col)
{
    const auto& cell = s.at(row, col);
    return "'" + pc::resident::cell_utf8(cell) + "' " + pc::resident::cell_sgr(cell, s.extras[cell.tag])
           + " width " + std::to_string(cell.width) + " tag " + std::to_string(cell.tag);
}

// Returns the first field in which the snapshots differ, or an empty string when they agree.
// Fields are checked in the order cells, cursor, pending wrap, modes, pen, character sets, extras,
// and only the first differing cell is named.
std::string difference(const ScreenSnapshot& a, const ScreenSnapshot& b)
{
    // Size is checked first, since the cell loop indexes both snapshots with the first one's
    // bounds.
    if (a.rows != b.rows || a.cols != b.cols)
        return "size";
    for (int r = 0; r < a.rows; ++r)
        for (int c = 0; c < a.cols; ++c)
            if (!(a.at(r, c) == b.at(r, c)))
                return "cell " + std::to_string(r) + "," + std::to_string(c) + ": " + cell_text(a, r, c) + " / "
                       + cell_text(b, r, c);
    if (a.cursor_row != b.cursor_row || a.cursor_col != b.cursor_col)
        return "cursor " + std::to_string(a.cursor_row) + "," + std::to_string(a.cursor_col) + " / "
               + std::to_string(b.cursor_row) + "," + std::to_string(b.cursor_col);
    if (a.pending_wrap != b.pending_wrap)
        return "pending wrap";
    if (!(a.modes == b.modes))
        return "modes";
    if (a.pen_sgr != b.pen_sgr)
        return "pen " + a.pen_sgr + " / " + b.pen_sgr;
    if (!(a.charsets == b.charsets))
        return "character sets";
    // The whole extras table must match, so both trackers must have made the same entries in the
    // same order, not just cells that look alike.
    if (a.extras != b.extras)
        return "extras";
    return "";
}

// One tracker that skips and one that parses every byte, fed alike.
struct Pair {
    ScreenTracker skipping;
    ScreenTracker plain;

    // The plain tracker passes false as the third argument. The skipping one keeps the default,
    // which the tests below show does skip.
    Pair(int rows, int cols) : skipping(rows, cols), plain(rows, cols, false) {}

    void feed(std::string_view bytes)
    {
        skipping.feed(bytes);
        plain.feed(bytes);
    }

    // Cuts the bytes into pieces of 1 to largest bytes and hands each piece to both trackers, so
    // sequences and UTF-8 are split at the same random points for both.
    void feed_in_pieces(std::string_view bytes, std::mt19937& rng, std::size_t largest)
    {
        while (!bytes.empty()) {
            std::size_t size = std::uniform_int_distribution<std::size_t>(1, largest)(rng);
            feed(bytes.substr(0, size));
            // The last piece can be shorter than size; substr clamps on its own, but remove_prefix
            // needs the min.
            bytes.remove_prefix(std::min(size, bytes.size()));
        }
    }

    // Ends any string or escape a random cut left open, in both trackers, before comparing. So
    // each call changes the trackers it compares.
    std::string difference()
    {
        feed(BETWEEN_SEQUENCES);
        return ::difference(skipping.snapshot(), plain.snapshot());
    }
};

// Numbers each line so that no two are alike, e.g. lines(2) is "line of text 0\r\nline of text
// 1\r\n".
std::string lines(int n, std::string_view text = "line of text")
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += std::string(text) + " " + std::to_string(i) + "\r\n";
    return out;
}

TEST(ScrollSkip, LinesThatScrollAwayAreNotParsed)
{
    Pair p(5, 20);
    std::string out = "\x1b[1;32m" + lines(200) + "\x1b[0m\x1b(0" + lines(200, "qqq") + "\x1b(Bend";
    // Fed in one call, so the skipping tracker meets all 400 lines at once.
    p.feed(out);
    EXPECT_EQ(p.difference(), "");
    // All but the last 2 * rows - 1 lines or so.
    EXPECT_GT(p.skipping.skipped(), out.size() - 300);
}

TEST(ScrollSkip, WhatMustBeParsed)
{
    // Each case is fed after enough lines to skip, and must be tracked
    // byte by byte: skipping would show something else.
    struct Case {
        const char* name;
        std::string before; // fed first
        std::string batch;
    };
    // Six rows make enough an 'a' and 11 line feeds. The "one line feed too few" case, with 10,
    // must not be skipped.
    const int rows = 6;
    // No CR in it, so that the cut can only be the CR before it.
    const std::string enough = "a" + std::string(std::size_t(2 * rows - 1), '\n');
    // In each case, before sets state such as margins, an open escape or a UTF-8 lead byte, and
    // batch carries the stretch that skipping would otherwise drop.
    const Case cases[] = {
        {"scroll region", "\x1b[2;4r", "top\r" + enough},
        {"left and right margins", "\x1b[?69h\x1b[3;9s", "top\r" + enough},
        {"cursor moved up at the end", "", "x\r" + enough + "\x1b[H"},
        {"alternate screen at the end", "", "x\r" + enough + "\x1b[?1049h"},
        {"one line feed too few", "", "x\r" + enough.substr(0, enough.size() - 1)},
        {"combining character after the cut", "", "e\r\t\xcc\x81" + enough},
        {"UTF-8 cut short before the cut", "", "x\xe2\x82\r" + enough + "\xac"},
        {"UTF-8 before the cut, one cut short earlier", "\xc8\x01", "\xcc\x81x\r" + enough + "\xcc\x81"},
        {"inside a string", "", "\x1b]0;x\r" + enough},
        {"after an escape not yet ended", "\x1b", "[x\r" + enough},
        {"after a C1 lead byte", "\xc2", "\x9bx\r" + enough},
        {"no text before the cut", "", "\x1b[1m\r" + enough},
        {"renditions that need a number, table full",
         "\x1b[0;2m.\x1b[0;6m.\x1b[0;8m.\x1b[0;53m.\x1b[0;2;6m.\x1b[0;2;8m.\x1b[0;2;53m.\x1b[0;6;8m."
         "\x1b[0;6;53m.\x1b[m",
         "x\x1b[4:3m\r" + enough},
    };
    for (const Case& c : cases) {
        Pair p(rows, 12);
        p.feed(c.before);
        p.feed(c.batch);
        // Not a single byte may be skipped here, as well as the two trackers showing the same.
        EXPECT_EQ(p.skipping.skipped(), 0u) << c.name;
        EXPECT_EQ(p.difference(), "") << c.name;
    }
}

// Here the stretch is skipped, yet the next batch depends on what came before it, e.g. a repeat of
// the last character, a UTF-8 sequence or combining mark completed later, or the pen.
TEST(ScrollSkip, StateThatCarriesOverIsKept)
{
    // Skipped, and what went before the cut still counts afterwards.
    struct Case {
        const char* name;
        std::string batch;
        std::string next;
    };
    const int rows = 4;
    // With four rows this is seven CR LF lines, the same 2 * rows - 1 that WhatMustBeParsed shows
    // is just enough to skip.
    const std::string enough = lines(2 * rows - 1);
    const Case cases[] = {
        {"pen", "\x1b[1;31;44mred\r" + enough, "x"},
        {"renditions beyond libvterm's", "\x1b[2;53mdim\x1b[58;5;9m\r" + enough, "x"},
        {"line drawing shifted in", "\x1b)0\x0eqqq\r" + enough, "qx"},
        {"repeat in the next batch", "abc\r" + enough + "z", "\x1b[3b"},
        {"UTF-8 split across batches", "abc\r" + enough + "\xc3\xa9\xe2\x82", "\xac"},
        {"single shift before the stretch", "\x1bNabc\r" + enough, "x"},
        {"pending wrap at the end", "abc\r" + enough + std::string(12, 'w'), "\x1b[3b"},
        {"combining character in the next batch", "abc\r" + enough + "e", "\xcc\x81"},
    };
    for (const Case& c : cases) {
        Pair p(rows, 12);
        p.feed(c.batch);
        p.feed(c.next);
        // Both parts are needed: skipping must happen, and the state after it must still match.
        EXPECT_GT(p.skipping.skipped(), 0u) << c.name;
        EXPECT_EQ(p.difference(), "") << c.name;
    }
}

// Random output built from what children write, plain text and line
// feeds most of all.
std::string random_stream(std::mt19937& rng, int cols, std::size_t items)
{
    // Has incomplete and invalid UTF-8 as items of their own, so broken and split sequences occur
    // between items.
    static const std::vector<std::string> TEXT = {
        "hello", "w\xc3\xb6rld", "\xe6\x97\xa5\xe6\x9c\xac", "e\xcc\x81", "\xf0\x9f\x98\x80", " ", "\xe2\x82",
        "\xac", "\xff", "#", "q", "\xc2\xa0"};
    // CR LF is listed three times to be picked more often than the other controls.
    static const std::vector<std::string> CONTROLS = {"\r\n", "\r\n", "\r\n", "\n", "\r", "\t", "\b", "\x07",
                                                      "\x0b", "\x0c", "\x0e", "\x0f"};
    static const std::vector<std::string> SGR = {
        "\x1b[0m", "\x1b[m", "\x1b[1;31m", "\x1b[38;5;200;48;2;1;2;3m", "\x1b[2m", "\x1b[4:3m", "\x1b[38;5;3m",
        "\x1b[58;5;9m", "\x1b[53m", "\x1b[7;44m", "\x1b(0", "\x1b(B", "\x1b)0", "\x1b(A"};
    // The NUL is built with std::string(1, '\0'), since a literal would stop at the NUL and give
    // an empty string. The open title string is left unended on purpose so later bytes fall inside
    // it.
    static const std::vector<std::string> OTHER = {
        "\x1b[2;5r", "\x1b[r", "\x1b[?69h\x1b[3;10s", "\x1b[?69l", "\x1b[H", "\x1b[5;3H", "\x1bM", "\x1b[?1049h",
        "\x1b[?1049l", "\x1b[?47h", "\x1b[?47l", "\x1b[3b", "\x1bN", "\x1bO", "\x1b#6", "\x1b[4h", "\x1b[4l",
        "\x1b[?7l", "\x1b[?7h", "\x1b[?6h", "\x1b[?6l", "\x1b]0;title\x07", "\x1b]0;open", "\x1b" "7", "\x1b" "8",
        "\x1b[s", "\x1b[u", "\x1b" "c", "\x1b[K", "\x1b[2J", "\x1b[20h", "\x1b[20l", "\xc2\x9b" "1m", "\x1b[!p",
        "\x7f", std::string(1, '\0'), "\x18", "\x1b[3;8H", "\x1b[?25l", "\x1b[5S", "\x1b[2T", "\x1bH", "\x1b[3g"};
    // Out of 87, text is picked about 46% of the time, controls 40%, renditions 9%, other
    // sequences 3%, and about 1% a run of cols + 3 letters that always overruns the row.
    std::discrete_distribution<int> kind({40, 35, 8, 3, 1});
    std::string out;
    for (std::size_t i = 0; i < items; ++i) {
        // pick draws from the shared rng, so the seed fixes the whole stream of a round.
        auto pick = [&](const std::vector<std::string>& from) {
            return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
        };
        switch (kind(rng)) {
        case 0: out += pick(TEXT); break;
        case 1: out += pick(CONTROLS); break;
        case 2: out += pick(SGR); break;
        case 3: out += pick(OTHER); break;
        default: out += std::string(std::size_t(cols + 3), 'L'); break;
        }
    }
    return out;
}

TEST(ScrollSkip, RandomStreamsLookTheSame)
{
    // The fixed seed makes each round repeatable from the round, rows and cols that a failure
    // prints.
    std::mt19937 rng(16);
    std::size_t skipped = 0;
    for (int round = 0; round < 300; ++round) {
        // Screens as small as 1 by 1 reach the edge cases of scrolling a single row.
        int rows = std::uniform_int_distribution(1, 10)(rng);
        int cols = std::uniform_int_distribution(1, 30)(rng);
        std::string stream = random_stream(rng, cols, 400);
        Pair p(rows, cols);
        // The largest piece is drawn per round, so some rounds cut streams nearly byte by byte and
        // others barely at all.
        p.feed_in_pieces(stream, rng, std::uniform_int_distribution<std::size_t>(1, 2000)(rng));
        skipped += p.skipping.skipped();
        // ASSERT stops at the first round that differs, since later rounds would only add noise.
        ASSERT_EQ(p.difference(), "") << "round " << round << " rows " << rows << " cols " << cols;
    }
    // Guards against the test passing trivially: if no round ever skipped, the two trackers would
    // always agree.
    EXPECT_GT(skipped, 0u);
}

std::string read_stream(const std::string& name)
{
    // TESTS_DIR comes from the build. A missing file reads as empty, which the caller's
    // ASSERT_FALSE catches.
    std::ifstream in(std::filesystem::path(TESTS_DIR) / "streams" / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(ScrollSkip, RecordedStreamsLookTheSame)
{
    // Recorded from real programs by tests/streams/record.sh.
    const char* names[] = {"ls_color.bin", "gcc_errors.bin", "shell.bin", "vttest.bin", "cat_utf8.bin"};
    std::mt19937 rng(3);
    for (const char* name : names) {
        std::string stream = read_stream(name);
        ASSERT_FALSE(stream.empty()) << name;
        // Three sizes per stream. The rng is shared, so the cuts differ between sizes and streams.
        for (auto [rows, cols] : {std::pair{24, 80}, {10, 40}, {3, 132}}) {
            Pair p(rows, cols);
            p.feed_in_pieces(stream, rng, 8192);
            EXPECT_EQ(p.difference(), "") << name << " " << rows << "x" << cols;
        }
    }
}

} // namespace
