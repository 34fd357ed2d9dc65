// PINGAL's box over screens that are hard to give back, in tmux: after
// Alt-B and Escape, every cell (characters and attributes), the cursor and
// the modes tmux reports must be as before. Each screen is set up by a
// small script hosted under PINGAL; the script then waits for Enter and
// writes a little more, which shows the state the box must not have
// changed (character sets, insert mode, a pending wrap, the pen); that
// last screen is compared with a twin session that never saw the box.
//
// Each screen is tried three ways: the child on the main screen (the box
// goes on tmux's alternate screen), the child on the alternate screen and
// tmux without alternate screens (the box goes over the child's screen and
// the rows are painted again from the tracker).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "restore_rig.h"
#include "tmux_session.h"

namespace {

using e2e::differences;
using e2e::Look;
using e2e::ScratchDir;
using e2e::settled_look;
using e2e::BOX_MARK;
using e2e::PINGAL;

enum class Way { MainScreen, ChildOnAltScreen, TerminalWithoutAlt, GnuScreen, GnuScreenWithAltScreen };

const char* name_of(Way w)
{
    switch (w) {
    case Way::MainScreen: return "child on the main screen";
    case Way::ChildOnAltScreen: return "child on the alternate screen";
    case Way::TerminalWithoutAlt: return "terminal without an alternate screen";
    case Way::GnuScreen: return "in GNU screen without altscreen";
    case Way::GnuScreenWithAltScreen: return "in GNU screen with altscreen on";
    }
    return "";
}

// Seven rows of the shell's text above and into the box.
constexpr const char* PROLOGUE =
    "stty -echo; printf '\\033[H\\033[2J'; i=1; while [ $i -le 7 ]; do "
    "echo \"row $i of the screen, long enough to reach under the box: $i$i$i$i$i$i$i$i$i\"; "
    "i=$((i+1)); done; ";

struct ScreenCase {
    const char* name;
    std::string body;  // draws the screen, from row 8
    const char* ready; // text that shows once it is drawn
    std::string after; // written when Enter comes
    std::vector<Way> ways;
};

const std::vector<Way> ALL_WAYS = {Way::MainScreen, Way::ChildOnAltScreen, Way::TerminalWithoutAlt,
                                   Way::GnuScreen, Way::GnuScreenWithAltScreen};

bool in_gnu_screen(Way w)
{
    return w == Way::GnuScreen || w == Way::GnuScreenWithAltScreen;
}

// A hosted script and its twin, which never sees the box.
struct Pair {
    std::unique_ptr<e2e::TmuxSession> boxed;
    std::unique_ptr<e2e::TmuxSession> twin;
};

Pair start_pair(const ScratchDir& dir, const std::string& script, Way way, int cols = 80,
                int rows = 25)
{
    std::string command = "cd " + dir.path() + " && env -u QC_RESIDENT_HOSTS " + PINGAL
                          + " -- sh " + script + "; echo EXIT=$?; sleep 60";
    if (in_gnu_screen(way)) {
        // GNU screen between PINGAL and tmux, with its own sockets.
        std::string rc = dir.write("screenrc", std::string("startup_message off\naltscreen ")
                                                   + (way == Way::GnuScreen ? "off" : "on") + "\n");
        std::filesystem::create_directories(dir.path() + "/screens");
        std::filesystem::permissions(dir.path() + "/screens", std::filesystem::perms::owner_all);
        command = "SCREENDIR=" + dir.path() + "/screens screen -c " + rc + " sh -c '" + command + "'";
    }
    std::vector<std::pair<std::string, std::string>> options;
    if (way == Way::TerminalWithoutAlt)
        options.emplace_back("alternate-screen", "off");
    Pair p;
    p.boxed = std::make_unique<e2e::TmuxSession>(command, cols, rows, options);
    p.twin = std::make_unique<e2e::TmuxSession>(command, cols, rows, options);
    return p;
}

std::string script_for(const ScreenCase& c, Way way)
{
    std::string enter_alt = way == Way::ChildOnAltScreen ? "printf '\\033[?1049h'; " : "";
    return enter_alt + PROLOGUE + c.body + "; read x; " + c.after + "; sleep 60\n";
}

using e2e::pop_box;

// GNU screen draws a window it redisplays (as after leaving its alternate
// screen) from its own cells, which may differ from what it drew piece by
// piece (a wide character written half over): both sides of a comparison
// are redisplayed first.
void redisplay(const e2e::TmuxSession& s, Way way)
{
    if (!in_gnu_screen(way))
        return;
    settled_look(s);
    s.send_keys({"C-a", "l"});
    settled_look(s);
}

bool have_gnu_screen()
{
    return e2e::run_command({"sh", "-c", "command -v screen"}).status == 0;
}

void check_screen_comes_back(const ScreenCase& c)
{
    for (Way way : c.ways) {
        if (in_gnu_screen(way) && !have_gnu_screen()) {
            std::cout << "[ SKIPPED  ] " << c.name << ", " << name_of(way)
                      << ": GNU screen is not installed\n";
            continue;
        }
        SCOPED_TRACE(std::string(c.name) + ", " + name_of(way));
        ScratchDir dir;
        Pair p = start_pair(dir, dir.write("screen.sh", script_for(c, way)), way);
        ASSERT_TRUE(p.boxed->wait_for(c.ready)) << p.boxed->screen();
        ASSERT_TRUE(p.twin->wait_for(c.ready)) << p.twin->screen();
        redisplay(*p.boxed, way);
        Look before = settled_look(*p.boxed);
        ASSERT_TRUE(pop_box(*p.boxed));
        redisplay(*p.boxed, way);
        Look after = settled_look(*p.boxed);
        EXPECT_EQ(before, after) << differences(before, after);

        p.boxed->send_keys({"Enter"});
        p.twin->send_keys({"Enter"});
        settled_look(*p.twin);
        redisplay(*p.boxed, way);
        redisplay(*p.twin, way);
        Look boxed = settled_look(*p.boxed);
        Look twin = settled_look(*p.twin);
        EXPECT_EQ(twin, boxed) << differences(twin, boxed);
    }
}

TEST(PingalRestore, WideCharactersThatTrackerAndTerminalMeasureDifferently)
{
    // Rows written in one go come back whatever widths the terminal gives
    // their characters; a CJK character written half over (on rows whose
    // widths tracker and terminal agree on, as the tracker cannot know
    // which character a cursor move lands on otherwise).
    check_screen_comes_back(
        {"emoji, joined emoji, CJK half overwritten",
         "r=8; while [ $r -le 12 ]; do "
         "printf 'row %d a\\360\\237\\245\\272b\\360\\237\\253\\240c"
         "\\360\\237\\221\\251\\342\\200\\215\\360\\237\\222\\273d "
         "\\344\\270\\255\\346\\226\\207 wide "
         "\\360\\237\\245\\272\\360\\237\\245\\272\\360\\237\\245\\272 end\\n' $r; "
         "r=$((r+1)); done; "
         "r=13; while [ $r -le 15 ]; do printf 'row %d \\344\\270\\255\\346\\226\\207"
         "\\344\\270\\255\\346\\226\\207\\344\\270\\255\\346\\226\\207 cjk\\n' $r; "
         "r=$((r+1)); done; printf '\\033[13;11Hx\\033[14;13Hy\\033[15;12Hw\\033[18;1H'; echo end",
         "end", "printf 'z'", ALL_WAYS});
}

TEST(PingalRestore, WideCharactersWrappingDifferentlyComeBackFromTheTerminal)
{
    // Rows the terminal wraps and the tracker does not: only the terminal
    // itself can give them back.
    check_screen_comes_back(
        {"emoji rows wider than the screen",
         "r=8; while [ $r -le 16 ]; do printf 'row %d ' $r; j=0; while [ $j -lt 37 ]; do "
         "printf '\\360\\237\\245\\272'; j=$((j+1)); done; printf 'end\\n'; r=$((r+1)); done",
         "end", "printf 'z'", {Way::MainScreen}});
}

TEST(PingalRestore, RenditionsTheTrackerDoesNotModel)
{
    check_screen_comes_back(
        {"underline colour and styles, dim, conceal, rapid blink, overline, colour forms",
         "r=0; while [ $r -le 3 ]; do "
         "printf '\\033[4;58;5;196mspell\\033[0m \\033[4:3;58:2::0:200:0mcurly\\033[0m "
         "\\033[2mdim\\033[0m \\033[8mhidden\\033[0m \\033[6mfast\\033[0m \\033[53mover\\033[0m "
         "\\033[4:4mdots\\033[0m under the box\\n'; "
         "printf '\\033[38:2::255:100:0mcolon\\033[0m \\033[38;5;1mlow\\033[0m "
         "\\033[48;5;4mlowbg\\033[0m \\033[1;38;5;2mbold\\033[0m \\033[38;5;200;48;2;1;2;3mhigh"
         "\\033[0m \\033[7;9;3mrev\\033[0m under the box\\n'; r=$((r+1)); done; echo ready",
         "ready", "printf '\\033[4;58;5;33mpen'", ALL_WAYS});
}

TEST(PingalRestore, ModesTheBoxIsDrawnWithout)
{
    const std::vector<ScreenCase> cases = {
        {"insert mode",
         "r=8; while [ $r -le 15 ]; do "
         "echo \"row $r: text under the box that goes on to the right edge of the screen|\"; "
         "r=$((r+1)); done; printf '\\033[4h'",
         "row 15", "printf '\\033[9;3HINS'", ALL_WAYS},
        {"reverse screen",
         "echo 'text under the box'; printf '\\033[7mreversed\\033[0m plain\\n\\033[?5h'; echo done",
         "done", "printf 'X'", ALL_WAYS},
        {"line drawing shifted in and restored by ESC 8",
         "printf '\\033)0\\016\\033[10;20Hlqqqqk\\0337\\017\\033[11;20Hplain\\0338'",
         "plain", "printf 'qqqqk'", ALL_WAYS},
        {"pending wrap", "printf '\\033[12;1H%080d' 0", "00000000", "printf 'W'", ALL_WAYS},
        {"scroll region, origin mode, cursor keys",
         "printf '\\033[5;20r\\033[?6h\\033[?1h\\033[1;33m\\033[3;4Hready'", "ready",
         "printf 'M\\n\\n\\n'", ALL_WAYS},
    };
    for (const ScreenCase& c : cases)
        check_screen_comes_back(c);
}

TEST(PingalRestore, TheOldAlternateScreen)
{
    // Mode 47, the smcup of several terminfo entries: the shell's text
    // under the box is the terminal's main screen again.
    check_screen_comes_back(
        {"mode 47",
         "r=8; while [ $r -le 16 ]; do echo \"shell text under the box, row $r\"; r=$((r+1)); done; "
         "printf '\\033[?47h\\033[H\\033[2Jfull screen program\\033[?47l'; echo back",
         "back", "printf 'after'", {Way::MainScreen}});
}

} // namespace

namespace {

bool box_pieces_left(const std::string& screen)
{
    for (const char* piece : {BOX_MARK, "\xe2\x95\x92", "\xe2\x95\x95", "\xe2\x94\x82", "\xe2\x95\x98"})
        if (screen.find(piece) != std::string::npos)
            return true;
    return false;
}

TEST(PingalRestore, TheTerminalResizedWithTheBoxUp)
{
    // A scrolled screen grows while the box is up (tmux brings lines back
    // from its history), or a full-screen child redraws itself at the new
    // size; either way the screen after Escape is the twin's, which was
    // resized without a box.
    const std::string scrolled =
        "i=1; while [ $i -le 60 ]; do echo \"scrolled line $i\"; i=$((i+1)); done; "
        "printf 'ready'; sleep 600\n";
    const std::string redrawing =
        "printf '\\033[?1049h'; draw() { printf '\\033[H\\033[2J'; set -- $(stty size); r=1; "
        "while [ $r -le $1 ]; do printf '\\033[%d;1Hrow %d of %d x %d' $r $r $1 $2; r=$((r+1)); "
        "done; printf '\\033[2;5Hready'; }; trap draw WINCH; draw; "
        "while :; do sleep 0.05; done\n";
    const std::pair<Way, const std::string*> cases[] = {
        {Way::MainScreen, &scrolled},
        {Way::ChildOnAltScreen, &redrawing},
        {Way::TerminalWithoutAlt, &scrolled},
    };
    for (auto [way, script] : cases) {
        for (auto [from, to] : {std::pair{std::pair{80, 25}, std::pair{100, 30}},
                                std::pair{std::pair{100, 30}, std::pair{80, 25}}}) {
            SCOPED_TRACE(std::string(name_of(way)) + ", " + std::to_string(from.first) + "x"
                         + std::to_string(from.second) + " to " + std::to_string(to.first) + "x"
                         + std::to_string(to.second));
            ScratchDir dir;
            Pair p = start_pair(dir, dir.write("screen.sh", *script), way, from.first, from.second);
            ASSERT_TRUE(p.boxed->wait_for("ready")) << p.boxed->screen();
            ASSERT_TRUE(p.twin->wait_for("ready")) << p.twin->screen();
            p.boxed->send_keys({"M-b"});
            ASSERT_TRUE(p.boxed->wait_for(BOX_MARK)) << p.boxed->screen();
            p.boxed->resize(to.first, to.second);
            p.twin->resize(to.first, to.second);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_TRUE(p.boxed->wait_for(BOX_MARK)) << "the box is drawn again";
            p.boxed->send_keys({"Escape"});
            ASSERT_TRUE(p.boxed->wait_gone(BOX_MARK)) << p.boxed->screen();
            Look boxed = settled_look(*p.boxed);
            Look twin = settled_look(*p.twin);
            EXPECT_FALSE(box_pieces_left(boxed.cells)) << p.boxed->screen();
            if (way != Way::TerminalWithoutAlt) { // there the tracker's screen is painted
                EXPECT_EQ(twin, boxed) << differences(twin, boxed);
            }
        }
    }
}

} // namespace

namespace {

// Timings mean something only in the optimised build: the sanitizer run
// is a debug build several times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

TEST(PingalRestore, TheBoxAppearsWithin100msOfAltB)
{
    // On an idle shell, at 80x25 and larger (the larger screen is painted
    // whole as the box's backdrop). The median of five, as tmux's own
    // client adds a few milliseconds to each look.
    for (auto [cols, rows] : {std::pair{80, 25}, std::pair{200, 60}}) {
        SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
        ScratchDir dir;
        e2e::TmuxSession s("cd " + dir.path() + " && env -u QC_RESIDENT_HOSTS PS1='$ ' " + PINGAL
                               + " -- sh; sleep 60",
                           cols, rows);
        ASSERT_TRUE(s.wait_for("\n$")) << s.screen();
        s.type("seq 1 300\n");
        ASSERT_TRUE(s.wait_for("300\n$")) << s.screen();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::vector<long> times;
        for (int i = 0; i < 5; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            s.send_keys({"M-b"});
            ASSERT_TRUE(s.wait_for(BOX_MARK, 2000)) << s.screen();
            auto t1 = std::chrono::steady_clock::now();
            times.push_back(long(std::chrono::duration_cast<std::chrono::milliseconds>(t1 - t0).count()));
            s.send_keys({"Escape"});
            ASSERT_TRUE(s.wait_gone(BOX_MARK)) << s.screen();
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        std::sort(times.begin(), times.end());
        if (SANITIZED)
            continue;
        EXPECT_LE(times[2], 100) << "times: " << times[0] << " " << times[1] << " " << times[2]
                                 << " " << times[3] << " " << times[4] << " ms";
    }
}

} // namespace

namespace {

// The process id of the PINGAL whose shared block PINGAL.DAT in dir names,
// found from the block's shared-memory name: qc-UID-PID-SEGMENT.
long pingal_pid(const ScratchDir& dir)
{
    std::ifstream f(dir.path() + "/PINGAL.DAT", std::ios::binary);
    unsigned char b[2] = {};
    if (!f.read(reinterpret_cast<char*>(b), 2))
        return -1;
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "-%04X", unsigned(b[0] | (b[1] << 8)));
    std::string prefix = "qc-" + std::to_string(getuid()) + "-";
    for (const auto& e : std::filesystem::directory_iterator("/dev/shm")) {
        std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.ends_with(suffix))
            return std::atol(name.c_str() + prefix.size());
    }
    return -1;
}

int segments_of(long pid)
{
    std::string prefix = "qc-" + std::to_string(getuid()) + "-" + std::to_string(pid) + "-";
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/dev/shm"))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            ++n;
    return n;
}

std::vector<std::string> rows_of(const std::string& screen)
{
    std::vector<std::string> rows;
    std::istringstream in(screen);
    for (std::string row; std::getline(in, row);)
        rows.push_back(row);
    return rows;
}

TEST(PingalKilled, WithTheBoxUpItGivesTheScreenBackShowsTheCursorAndRemovesItsSegments)
{
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        ScratchDir dir;
        e2e::TmuxSession s("cd " + dir.path() + " && env -u QC_RESIDENT_HOSTS PS1='$ ' " + PINGAL
                           + " -- sh; echo EXIT=$?; sleep 60");
        ASSERT_TRUE(s.wait_for("\n$")) << s.screen();
        s.type("clear; seq 1 12\n"); // the prompt in the box's rows, room below for EXIT=
        ASSERT_TRUE(s.wait_for("12\n$")) << s.screen();
        long pid = pingal_pid(dir);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(segments_of(pid), 2);
        Look before = settled_look(s);
        int prompt_row = std::stoi(s.format("#{cursor_y}"));

        s.send_keys({"M-b"});
        ASSERT_TRUE(s.wait_for(BOX_MARK)) << s.screen();
        ASSERT_EQ(s.format("#{cursor_flag}"), "1") << "the box's field shows the cursor";
        ASSERT_EQ(::kill(pid_t(pid), sig), 0);
        ASSERT_TRUE(s.wait_for("EXIT=" + std::to_string(128 + sig))) << s.screen();

        Look after = settled_look(s);
        auto was = rows_of(before.cells), now = rows_of(after.cells);
        ASSERT_GE(now.size(), std::size_t(prompt_row));
        for (int r = 0; r < prompt_row; ++r)
            EXPECT_EQ(was[std::size_t(r)], now[std::size_t(r)]) << "row " << r + 1;
        EXPECT_EQ(s.format("#{cursor_flag}"), "1");
        EXPECT_EQ(segments_of(pid), 0);
    }
}

} // namespace

namespace {

TEST(PingalRestore, AFullScreenChildDrawsAgainRowsTheTrackerMayHaveWrong)
{
    // Rows of emoji the terminal wraps and the tracker does not, drawn by a
    // full-screen program that draws its screen again after a resize.
    const std::string script =
        "printf '\\033[?1049h'; draw() { printf '\\033[H\\033[2J'; r=1; while [ $r -le 14 ]; do "
        "printf '\\033[%d;1Hrow %d ' $r $r; j=0; while [ $j -lt $((30 + r)) ]; do "
        "printf '\\360\\237\\245\\272'; j=$((j+1)); done; r=$((r+2)); done; "
        "printf '\\033[20;1Hready'; }; trap draw WINCH; draw; while :; do sleep 0.05; done\n";
    ScratchDir dir;
    e2e::TmuxSession s("cd " + dir.path() + " && env -u QC_RESIDENT_HOSTS " + PINGAL + " -- sh "
                       + dir.write("screen.sh", script) + "; sleep 60");
    ASSERT_TRUE(s.wait_for("ready")) << s.screen();
    Look before = settled_look(s);
    ASSERT_TRUE(pop_box(s));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Look after = settled_look(s);
    EXPECT_EQ(before, after) << differences(before, after);
}

} // namespace

namespace {

TEST(PingalStopped, WhatWasWrittenOverTheScreenMeanwhileIsGoneWhenTheBoxCloses)
{
    // Stopped with its box up and continued, with something written to the
    // terminal meanwhile (as a shell tells of a stopped job). Without an
    // alternate screen to hide it, the whole screen is painted again.
    ScratchDir dir;
    e2e::TmuxSession s("cd " + dir.path() + " && env -u QC_RESIDENT_HOSTS PS1='$ ' " + PINGAL
                           + " -- sh; sleep 60",
                       80, 25, {{"alternate-screen", "off"}});
    ASSERT_TRUE(s.wait_for("\n$")) << s.screen();
    s.type("clear; seq 1 20\n");
    ASSERT_TRUE(s.wait_for("20\n$")) << s.screen();
    long pid = pingal_pid(dir);
    ASSERT_GT(pid, 0);
    Look before = settled_look(s);
    s.send_keys({"M-b"});
    ASSERT_TRUE(s.wait_for(BOX_MARK)) << s.screen();
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    std::ofstream(s.format("#{pane_tty}")) << "\x1b[2;1H[1]+  Stopped    pingal\x1b[24;1Hmore news\n";
    ASSERT_TRUE(s.wait_for("more news")) << s.screen();
    ASSERT_EQ(::kill(pid_t(pid), SIGCONT), 0);
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_gone(BOX_MARK)) << s.screen();
    Look after = settled_look(s);
    EXPECT_EQ(before, after) << differences(before, after);
}

} // namespace
