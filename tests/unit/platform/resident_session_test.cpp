// A hosted session with a real child in a pseudo-terminal. The "real
// terminal" is a file that collects every byte the session sends; feeding
// those bytes to a second libvterm shows what a user would have seen. Each
// session has a watchdog that hangs up on the child, so no test can hang.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <vterm.h>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/resident/session.h"

namespace {

using pc::resident::ScreenSnapshot;
using pc::resident::Session;
using pc::resident::SessionEvents;
using pc::resident::SessionOptions;

constexpr int ROWS = 25;
constexpr int COLS = 80;
constexpr int WATCHDOG_TICKS = 150; // about 8 seconds

// A terminal emulated from the bytes the session wrote.
struct Screen {
    struct VTermFree {
        void operator()(VTerm* vt) const { vterm_free(vt); }
    };
    std::unique_ptr<VTerm, VTermFree> vt{vterm_new(ROWS, COLS)};
    VTermScreen* screen = nullptr;

    explicit Screen(const std::string& bytes)
    {
        vterm_set_utf8(vt.get(), 1);
        screen = vterm_obtain_screen(vt.get());
        vterm_screen_enable_altscreen(screen, 1);
        vterm_screen_reset(screen, 1);
        vterm_input_write(vt.get(), bytes.data(), bytes.size());
    }
    VTermScreenCell cell(int row, int col) const
    {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen, VTermPos{row, col}, &c);
        return c;
    }
    std::string row_text(int row) const
    {
        std::string s;
        for (int c = 0; c < COLS; ++c) {
            uint32_t ch = cell(row, c).chars[0];
            s += ch == 0 ? ' ' : ch < 128 ? char(ch) : '#';
        }
        return s;
    }
    VTermPos cursor() const
    {
        VTermPos p;
        vterm_state_get_cursorpos(vterm_obtain_state(vt.get()), &p);
        return p;
    }
};

// Every difference between two emulated screens, as text for the failure.
std::string differences(const Screen& a, const Screen& b)
{
    std::string out;
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLS; ++c) {
            VTermScreenCell x = a.cell(r, c), y = b.cell(r, c);
            // The right half of a wide character shows the left half; libvterm
            // leaves stale colours in it that no terminal shows.
            if (x.chars[0] == 0xFFFFFFFFu && y.chars[0] == 0xFFFFFFFFu)
                continue;
            bool same = x.width == y.width && std::equal(x.chars, x.chars + 6, y.chars)
                        && x.attrs.bold == y.attrs.bold && x.attrs.reverse == y.attrs.reverse
                        && x.attrs.underline == y.attrs.underline
                        && vterm_color_is_equal(&x.fg, &y.fg)
                        && vterm_color_is_equal(&x.bg, &y.bg);
            if (!same)
                out += "(" + std::to_string(r) + "," + std::to_string(c) + ") ";
        }
    return out;
}

struct SessionRig {
    int in_read = -1, in_write = -1;
    int out_fd = -1;
    std::unique_ptr<Session> session;
    std::unique_ptr<pc::Clock> clock = pc::make_system_clock();
    std::unique_ptr<pc::Machine> machine;
    std::function<void()> on_tick;
    int ticks = 0;

    explicit SessionRig(const std::string& script, bool colour = true,
                        std::vector<std::pair<std::string, std::string>> env = {})
    {
        int fds[2];
        if (pipe(fds) != 0)
            throw std::runtime_error("pipe");
        in_read = fds[0];
        in_write = fds[1];
        FILE* f = std::tmpfile();
        out_fd = dup(fileno(f));
        std::fclose(f);
        SessionOptions o;
        o.in_fd = in_read;
        o.out_fd = out_fd;
        o.take_terminal = false;
        o.rows = ROWS;
        o.cols = COLS;
        o.colour = colour;
        o.argv = {"/bin/sh", "-c", script};
        o.environment = std::move(env);
        session = std::make_unique<Session>(o);
        machine = std::make_unique<pc::Machine>(*session, *clock);
        session->bind(*machine);
        session->set_events({[this] { tick(); }, nullptr, nullptr});
    }
    ~SessionRig()
    {
        session.reset();
        machine.reset();
        close(in_read);
        if (in_write >= 0)
            close(in_write);
        close(out_fd);
    }
    void tick()
    {
        if (++ticks > WATCHDOG_TICKS) {
            ADD_FAILURE() << "watchdog: the child was hung up";
            session->end_child();
            return;
        }
        // Ticks go on while a box waits for a key; the tests' steps are
        // for the relay between boxes, and must not start a box in a box.
        if (on_tick && !session->in_resident())
            on_tick();
    }
    void type(const std::string& bytes) const
    {
        ASSERT_EQ(write(in_write, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    long written() const { return lseek(out_fd, 0, SEEK_CUR); }
    std::string output(long upto = -1) const
    {
        long end = upto < 0 ? written() : upto;
        std::string s(std::size_t(end), '\0');
        EXPECT_EQ(pread(out_fd, s.data(), s.size(), 0), ssize_t(end));
        return s;
    }
    // Whether the tracked screen shows text on a row, once the child is quiet.
    bool shows(int row, const std::string& text)
    {
        if (!session->idle())
            return false;
        ScreenSnapshot s = session->screen();
        if (s.rows == 0)
            return false;
        std::string line;
        for (int c = 0; c < s.cols; ++c) {
            uint32_t ch = s.at(row, c).chars[0];
            line += ch == 0 ? ' ' : ch < 128 ? char(ch) : '#';
        }
        return line.find(text) != std::string::npos;
    }
};

TEST(ResidentSession, TracksTheChildsScreenCellByCell)
{
    SessionRig rig("printf '\\033[2J\\033[H\\033[1;31mRed\\033[0m plain\\033[5;10H\\344\\270\\255"
                   "\\033[?25l'; exit 0");
    EXPECT_EQ(rig.session->run(), 0);
    ScreenSnapshot s = rig.session->screen();
    ASSERT_EQ(s.rows, ROWS);
    EXPECT_EQ(s.at(0, 0).chars[0], uint32_t('R'));
    EXPECT_TRUE(s.at(0, 0).bold);
    EXPECT_EQ(pc::resident::pc_cell(s.at(0, 0), true).attr, 0x0C);
    EXPECT_EQ(s.at(0, 4).chars[0], uint32_t('p'));
    EXPECT_EQ(s.at(4, 9).chars[0], 0x4E2Du);
    EXPECT_EQ(s.at(4, 9).width, 2);
    EXPECT_TRUE(s.at(4, 10).right_half());
    EXPECT_FALSE(s.modes.cursor_visible);
    // Passed through untouched.
    EXPECT_NE(rig.output().find("\x1b[1;31mRed"), std::string::npos);
}

TEST(ResidentSession, EndsWithTheChildsExitStatus)
{
    const std::pair<const char*, int> cases[] = {
        {"exit 0", 0}, {"exit 3", 3}, {"kill -TERM $$", 128 + 15}, {"/nonexistent/program", 127},
    };
    for (auto [script, code] : cases) {
        SessionRig rig(script);
        EXPECT_EQ(rig.session->run(), code) << script;
    }
}

TEST(ResidentSession, TheChildGetsTheHostsEnvironmentAndTheTerminalSize)
{
    SessionRig rig("printf '[%s][%s]' \"$QC_TEST_HOST\" \"$(stty size)\"", true,
                   {{"QC_TEST_HOST", "/qc-1-2-0000"}});
    EXPECT_EQ(rig.session->run(), 0);
    EXPECT_NE(rig.output().find("[/qc-1-2-0000][25 80]"), std::string::npos) << rig.output();
}

TEST(ResidentSession, TakenKeysNeverReachTheChild)
{
    // Alt-B in the forms terminals send it: ESC b, ESC B, kitty's CSI u,
    // xterm's modifyOtherKeys. Other keys go on as typed.
    SessionRig rig("stty -echo; IFS= read -r line; printf 'got[%s]' \"$line\"");
    std::vector<pc::KeyEvent> taken;
    rig.session->set_events({[&] { rig.tick(); }, [&](const pc::KeyEvent& k) {
                                 bool alt_b = (k.word >> 8) == 0x30 && (k.shift & pc::shift::ALT);
                                 if (alt_b)
                                     taken.push_back(k);
                                 return alt_b;
                             },
                             nullptr});
    rig.type("a\x1b" "b" "c\x1b" "B" "\x1b[98;3u" "d\x1b[27;3;98~" "e\r");
    EXPECT_EQ(rig.session->run(), 0);
    EXPECT_NE(rig.output().find("got[acde]"), std::string::npos) << rig.output();
    EXPECT_EQ(taken.size(), 4u);
}

TEST(ResidentSession, HostBytesWaitForTheEndOfTheChildsSequence)
{
    // The child is inside an OSC title when the host has its own bytes.
    SessionRig rig("printf '\\033]0;ti'; sleep 0.3; printf 'tle\\007after'; sleep 0.2");
    bool sent = false;
    rig.on_tick = [&] {
        if (!sent && rig.output().find("]0;ti") != std::string::npos) {
            sent = true;
            rig.session->write_between_sequences("<NOTE>");
        }
    };
    EXPECT_EQ(rig.session->run(), 0);
    ASSERT_TRUE(sent);
    std::string out = rig.output();
    EXPECT_NE(out.find("\x1b]0;title\x07"), std::string::npos) << out;
    std::size_t note = out.find("<NOTE>");
    ASSERT_NE(note, std::string::npos) << out;
    EXPECT_GT(note, out.find("\x07")) << out;

    // Between sequences they go at once.
    SessionRig quiet("sleep 0.2");
    quiet.session->write_between_sequences("<NOW>");
    EXPECT_EQ(quiet.output(), "<NOW>");
}

// A child screen with colours, a coloured erased area, a wide character
// across the box's edge, a scroll region with origin mode and a hidden
// cursor; it waits for a line and then writes a mark where its cursor is.
const char* const BUSY_SCREEN =
    "stty -echo; printf '\\033[2J\\033[H'; "
    "i=0; while [ $i -lt 22 ]; do printf '\\033[3%dm line %02d \\033[4%dm bg \\033[0m|\\n' "
    "$((i % 8)) $i $(((i + 3) % 8)); i=$((i+1)); done; "
    "printf '\\033[3;9H\\344\\270\\255\\033[4;1H\\033[45m\\033[K\\033[0m'; "
    "printf '\\033[2;20r\\033[?6h\\033[?1h\\033[1;33m\\033[3;4Hready'; "
    "IFS= read -r x; printf 'M'";

TEST(ResidentSession, TheScreenUnderTheBoxComesBackExactly)
{
    SessionRig rig(BUSY_SCREEN);
    long before = -1, drawn = -1, after = -1;
    uint16_t key_in_box = 0;
    bool ran = false;
    rig.on_tick = [&] {
        if (ran || !rig.shows(3, "ready"))
            return;
        before = rig.written();
        ran = rig.session->run_resident([&] {
            pc::Machine& m = *rig.machine;
            // A box from row 1 to 6, columns 9 to 30, cutting the wide character.
            for (int r = 1; r <= 6; ++r)
                for (int c = 9; c <= 30; ++c)
                    m.mem().pokew(pc::SEG_COLOUR, uint16_t((r * 80 + c) * 2),
                                  uint16_t(0x1F00 | (r == 1 ? 0xCD : 'x')));
            m.present();
            drawn = rig.written();
            rig.type("\x1bOA"); // Up, as the terminal sends it in the child's cursor-key mode
            key_in_box = m.read_key_word();
        });
        after = rig.written();
        rig.type("\r");
    };
    EXPECT_EQ(rig.session->run(), 0);
    ASSERT_TRUE(ran);
    EXPECT_EQ(key_in_box, 0x4800);

    Screen under(rig.output(before));
    Screen with_box(rig.output(drawn));
    Screen restored(rig.output(after));
    EXPECT_EQ(with_box.row_text(2).substr(9, 22), std::string(22, 'x'));
    EXPECT_EQ(differences(under, restored), "");
    EXPECT_EQ(restored.cursor().row, under.cursor().row);
    EXPECT_EQ(restored.cursor().col, under.cursor().col);

    // The child goes on where it was, in its own colours and origin mode.
    Screen end(rig.output());
    EXPECT_EQ(end.cell(3, 8).chars[0], uint32_t('M'));
    EXPECT_TRUE(end.cell(3, 8).attrs.bold);
    // The key typed in the box did not reach the child.
    EXPECT_EQ(rig.output().substr(std::size_t(after)).find("\x1bOA"), std::string::npos);
}

TEST(ResidentSession, APendingWrapSurvivesTheBox)
{
    // The child fills row 3 to the last column; its next character belongs
    // at the start of row 4.
    SessionRig rig("stty -echo; printf '\\033[2J\\033[3;1H%080d' 0; IFS= read -r x; printf 'W'");
    bool ran = false;
    rig.on_tick = [&] {
        if (ran || !rig.shows(2, "0000"))
            return;
        ran = rig.session->run_resident([&] {
            rig.machine->mem().pokew(pc::SEG_COLOUR, uint16_t((2 * 80 + 70) * 2), 0x4E41);
            rig.machine->present();
        });
        rig.type("\r");
    };
    EXPECT_EQ(rig.session->run(), 0);
    ASSERT_TRUE(ran);
    Screen end(rig.output());
    EXPECT_EQ(end.cell(3, 0).chars[0], uint32_t('W'));
    EXPECT_EQ(end.cell(2, 79).chars[0], uint32_t('0'));
    EXPECT_EQ(end.cell(2, 70).chars[0], uint32_t('0'));
}

TEST(ResidentSession, RepliesDuringTheBoxAreKeptForTheChild)
{
    SessionRig rig("stty -echo raw; dd bs=1 count=9 2>/dev/null | od -An -c; printf 'done'");
    bool ran = false;
    rig.on_tick = [&] {
        if (ran || !rig.session->idle() || rig.ticks < 3)
            return;
        ran = rig.session->run_resident([&] {
            // A cursor report the child asked for arrives with a mouse click
            // and a key: only the report is the child's.
            rig.type("\x1b[5;10R\x1b[<0;3;4Mq");
            EXPECT_EQ(rig.machine->read_key_word(), 0x1071);
        });
        rig.type("zz");
    };
    EXPECT_EQ(rig.session->run(), 0);
    ASSERT_TRUE(ran);
    std::string out = rig.output();
    EXPECT_NE(out.find("033   [   5   ;   1   0   R   z   z"), std::string::npos) << out;
}

TEST(ResidentSession, AnIdleBoxSendsNothing)
{
    // A box that presents over and over (as one waiting for a key does)
    // sends its cursor again only when it has moved or changed its shape.
    SessionRig rig("stty -echo; printf 'go'; IFS= read -r x");
    bool ran = false;
    long first = -1, idle = -1, moved = -1, again = -1;
    rig.on_tick = [&] {
        if (ran || !rig.shows(0, "go"))
            return;
        ran = rig.session->run_resident([&] {
            pc::Machine& m = *rig.machine;
            m.mem().pokew(pc::SEG_COLOUR, uint16_t((5 * 80 + 10) * 2), 0x1F41);
            m.present();
            first = rig.written();
            for (int i = 0; i < 20; ++i)
                m.present();
            idle = rig.written();
            pc::Regs r;
            r.ax = 0x0200;
            r.dx = 0x0714;
            m.int10(r);
            m.present();
            moved = rig.written();
            m.present();
            again = rig.written();
        });
        rig.type("\r");
    };
    EXPECT_EQ(rig.session->run(), 0);
    ASSERT_TRUE(ran);
    EXPECT_EQ(idle, first);
    std::string move = rig.output(moved).substr(std::size_t(idle));
    EXPECT_EQ(move, "\x1b[8;21H\x1b[?25h");
    EXPECT_EQ(again, moved);
}

TEST(ResidentSession, HeldOutputStopsBetweenSequencesUntilReleased)
{
    // A child that writes without end, with sequences in every line.
    SessionRig rig("yes \"$(printf 'x\\033[1my\\033[0m')\"");
    long held_at = -1, still = -1, after = -1;
    bool was_busy = true;
    rig.on_tick = [&] {
        if (rig.ticks == 3)
            rig.session->hold_output();
        if (rig.ticks == 8) {
            held_at = rig.written();
            was_busy = rig.session->busy();
        }
        if (rig.ticks == 12) {
            still = rig.written();
            rig.session->release_output();
        }
        if (rig.ticks > 12 && after < 0 && rig.written() > still) {
            after = rig.written();
            rig.session->end_child();
        }
    };
    rig.session->run();
    EXPECT_FALSE(was_busy);
    EXPECT_GT(held_at, 0);
    EXPECT_EQ(still, held_at);
    EXPECT_GT(after, still);
    pc::resident::OutputGround g;
    g.feed(rig.output(held_at));
    EXPECT_TRUE(g.at_ground());
}

TEST(ResidentSession, ResizeReachesTheChildAndTheTracker)
{
    SessionRig rig("trap 'stty size; exit 0' WINCH; printf 'go'; while :; do sleep 0.05; done");
    bool resized = false;
    rig.on_tick = [&] {
        if (resized || !rig.shows(0, "go"))
            return;
        resized = true;
        rig.session->resize(30, 100);
    };
    EXPECT_EQ(rig.session->run(), 0);
    EXPECT_NE(rig.output().find("30 100"), std::string::npos);
    EXPECT_EQ(rig.session->screen().cols, 100);
    EXPECT_EQ(rig.machine->screen_columns(), 80);
}

} // namespace
