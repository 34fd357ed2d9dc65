// The tracker in a process of its own: the snapshot's way over the socket,
// what the host follows of the screen by itself, and the process given up
// and started again when it dies or hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>

#include "platform/resident/screen_watch.h"
#include "platform/resident/snapshot_codec.h"
#include "platform/resident/tracker_process.h"

namespace {

using pc::resident::ScreenSnapshot;

ScreenSnapshot sample_screen()
{
    pc::resident::ScreenTracker t(4, 12);
    // Line by line: A is bold red at column 0; a wide character with a combining mark fills
    // columns 1 and 2; column 3 is a space; column 4 is a dim x with an indexed underline colour;
    // column 5 is a z with true-colour foreground and indexed background. Then come cursor-key
    // mode, insert mode, and G1 designated and shifted in. The cursor goes to row 2, column 12 of
    // 12 and q is written there at the right edge, so pending_wrap is exercised.
    t.feed("\x1b[1;31mA\x1b[0m\xe4\xb8\xad\xcc\x81 \x1b[2;58:5:196mx\x1b[38;2;1;2;3;48;5;200mz"
           "\x1b[?1h\x1b[4h\x1b)0\x0e\r\n\x1b[2;12Hq");
    return t.snapshot();
}

char ch(const ScreenSnapshot& s, int row, int col)
{
    // The code is narrowed to char, so only ASCII cells compare meaningfully.
    return char(pc::resident::pc_cell(s.at(row, col), true).ch);
}

TEST(SnapshotCodec, RoundTripKeepsEverything)
{
    ScreenSnapshot s = sample_screen();
    std::string bytes = pc::resident::encode_snapshot(s);
    auto back = pc::resident::decode_snapshot(bytes);
    ASSERT_TRUE(back);
    // Encoding the decoded snapshot again gives identical bytes, so the fields kept here survive
    // both ways.
    EXPECT_EQ(pc::resident::encode_snapshot(*back), bytes);
    EXPECT_EQ(back->rows, 4);
    EXPECT_EQ(back->cols, 12);
    EXPECT_EQ(ch(*back, 0, 0), 'A');
    EXPECT_TRUE(back->at(0, 0).bold);
    EXPECT_EQ(back->at(0, 1).chars, s.at(0, 1).chars); // wide, with a combining mark
    EXPECT_EQ(back->at(0, 1).width, 2);
    EXPECT_EQ(back->at(0, 5).bg.indexed.idx, 200);
    EXPECT_EQ(back->at(0, 5).fg.rgb.blue, 3);
    EXPECT_EQ(back->cursor_row, s.cursor_row);
    EXPECT_EQ(back->cursor_col, s.cursor_col);
    EXPECT_EQ(back->pending_wrap, s.pending_wrap);
    EXPECT_TRUE(back->modes.app_cursor_keys);
    EXPECT_TRUE(back->modes.insert);
    EXPECT_EQ(back->charsets, s.charsets);
    EXPECT_EQ(back->extras, s.extras);
    EXPECT_EQ(back->pen_sgr, s.pen_sgr);
}

TEST(SnapshotCodec, RejectsCutShortAndGarbledBytes)
{
    std::string bytes = pc::resident::encode_snapshot(sample_screen());
    // Every proper prefix, the empty one included, must be rejected, as must one extra trailing
    // byte.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(pc::resident::decode_snapshot(std::string_view(bytes).substr(0, n))) << n;
    EXPECT_FALSE(pc::resident::decode_snapshot(bytes + "x"));
    std::string huge = bytes;
    huge[1] = '\x7f'; // rows far past the limit
    EXPECT_FALSE(pc::resident::decode_snapshot(huge));
    // Every byte changed in turn: a clean answer or none, never a crash
    // (the sanitizer run checks the reads).
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string g = bytes;
        // XOR with 0xA5 flips four bits of each byte in turn. Any snapshot still accepted must
        // hold together: rows times cols cells, and the cursor inside the grid.
        g[i] = char(g[i] ^ 0xA5);
        if (auto s = pc::resident::decode_snapshot(g)) {
            EXPECT_EQ(s->cells.size(), std::size_t(s->rows * s->cols));
            EXPECT_LT(s->cursor_row, s->rows);
            EXPECT_LT(s->cursor_col, s->cols);
        }
    }
}

TEST(ScreenWatch, FollowsTheScreenAndItsRenewals)
{
    struct Case {
        const char* name;
        std::vector<std::string> after_forget;
        bool alt;
        bool known;
    };
    // A watch starts known, and after forget() only some events make it known again. These are a
    // whole-screen clear, a full reset, or entering the alternate screen through mode 1049, whose
    // screen starts fresh. Erasing below from home, the old 47 alternate screen, going back to the
    // unknown main screen, a private or cancelled clear, and a main clear followed by switching to
    // 1047 all leave it unknown.
    const Case cases[] = {
        {"text only", {"hello\r\n"}, false, false},
        {"clear", {"a\x1b[2J"}, false, true},
        {"clear split across reads", {"\x1b", "[", "2", "J"}, false, true},
        {"erase below is not enough", {"\x1b[H\x1b[J"}, false, false},
        {"reset", {"\x1b" "c"}, false, true},
        {"fresh alternate screen", {"\x1b[?1049h"}, true, true},
        {"old alternate screen keeps its cells", {"\x1b[?47h"}, true, false},
        {"back to an unknown main screen", {"\x1b[?1049h\x1b[?1049l"}, false, false},
        {"main cleared, alternate not", {"\x1b[2J\x1b[?1047h"}, true, false},
        {"among other modes", {"\x1b[?1;1049;25h"}, true, true},
        {"a private clear is not ours", {"\x1b[?2J"}, false, false},
        {"cancelled", {"\x1b[2\x18J"}, false, false},
    };
    for (const Case& c : cases) {
        pc::resident::ScreenWatch w;
        EXPECT_TRUE(w.known()) << c.name;
        w.forget();
        for (const std::string& bytes : c.after_forget)
            w.feed(bytes);
        EXPECT_EQ(w.alt_screen(), c.alt) << c.name;
        EXPECT_EQ(w.known(), c.known) << c.name;
    }
}

// Waits up to two seconds for the tracker to be replaced.
bool restarted(pc::resident::TrackerProcess& t, pid_t old)
{
    // A busy loop: pump() runs until a positive pid different from the old one appears, or two
    // seconds pass.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        t.pump();
        if (t.pid() > 0 && t.pid() != old)
            return true;
    }
    return false;
}

TEST(TrackerProcess, TracksLikeTheTrackerItself)
{
    pc::resident::TrackerProcess t(5, 20);
    t.post("one\r\ntwo");
    t.resize(6, 30);
    // The write is posted after the resize and addresses its last cell (6,30 counted from 1), so
    // the snapshot must come from the resized grid at (5,29).
    t.post("\x1b[6;30Hz");
    auto s = t.snapshot();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->rows, 6);
    EXPECT_EQ(s->cols, 30);
    EXPECT_EQ(ch(*s, 1, 0), 't');
    EXPECT_EQ(ch(*s, 5, 29), 'z');
}

TEST(TrackerProcess, KilledTrackerIsReplacedAndTheScreenUnknownUntilRenewed)
{
    for (int sig : {SIGKILL, SIGSEGV}) {
        pc::resident::TrackerProcess t(4, 10);
        t.post("before");
        // Both a plain kill and a crash signal are tried. After the restart the replacement has
        // not seen "before", so no snapshot is given until a full clear renews the screen. A blank
        // at column 3 shows nothing from before the clear survives.
        ASSERT_TRUE(t.snapshot());
        pid_t old = t.pid();
        ::kill(old, sig);
        ASSERT_TRUE(restarted(t, old)) << sig;
        EXPECT_EQ(t.restarts(), 1);
        t.post("after");
        EXPECT_FALSE(t.snapshot()) << "the cells before the death are not known";
        t.post("\x1b[2J\x1b[Hnew");
        auto s = t.snapshot();
        ASSERT_TRUE(s);
        EXPECT_EQ(ch(*s, 0, 0), 'n');
        EXPECT_EQ(ch(*s, 0, 3), ' ');
    }
}

TEST(TrackerProcess, ReplacementStartsOnTheScreenTheChildIsOn)
{
    pc::resident::TrackerProcess t(4, 10);
    t.post("\x1b[?1049hfull screen");
    pid_t old = t.pid();
    ::kill(old, SIGKILL);
    ASSERT_TRUE(restarted(t, old));
    // The replacement starts on the alternate screen because that is the screen the child is on. A
    // clear there makes it known.
    EXPECT_TRUE(t.on_alt_screen());
    t.post("\x1b[2Jx");
    auto s = t.snapshot();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->modes.alt_screen);
    t.post("\x1b[?1049l"); // the main screen comes back: not seen by this tracker
    EXPECT_FALSE(t.snapshot());
}

TEST(TrackerProcess, HungTrackerIsGivenUpWithinTheTimeCap)
{
    pc::resident::TrackerProcess t(4, 10);
    pid_t old = t.pid();
    ::kill(old, SIGSTOP);
    t.post("waiting");
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(t.snapshot());
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(pc::resident::TrackerProcess::HANG_MS + 500));
    EXPECT_NE(t.pid(), old);
    EXPECT_EQ(::waitpid(old, nullptr, WNOHANG), -1) << "the stopped one is reaped";
    // The full reset renews the screen, so the new tracker can answer again.
    t.post("\x1b" "cok");
    auto s = t.snapshot();
    ASSERT_TRUE(s);
    EXPECT_EQ(ch(*s, 0, 0), 'o');
}

TEST(TrackerProcess, OutputThatCrashesEveryTrackerDoesNotMakeItForkWithoutEnd)
{
    pc::resident::TrackerProcess t(4, 10);
    // Each round kills the current tracker before posting. However many trackers die, the test
    // allows at most two restarts.
    for (int i = 0; i < 5; ++i) {
        if (t.pid() > 0)
            ::kill(t.pid(), SIGKILL);
        t.post("x");
        t.pump();
    }
    EXPECT_LE(t.restarts(), 2);
}

} // namespace
