// One set of keys through the key tester in three terminals' dialects: tmux
// (keys as tmux sends them to a pane), GNU screen (an xterm-like terminal,
// libvterm, in front of screen, which re-encodes keys for its window) and
// the Linux console (its own F1-F5, no modifiers on arrows, ESC as the Alt
// prefix). Each key must land on its own row of the list with the BIOS
// word the programs read.
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tmux_session.h"
#include "vterm_terminal.h"

namespace {

const std::string PCKEYS = BIN_DIR "/pckeys";
constexpr const char* TITLE_END = "Ctrl-C Ctrl-C ends";
constexpr int FIRST_LIST_ROW = 2;

struct DialectKey {
    const char* tmux;      // tmux's key name
    VTermKey key;          // for libvterm: a key, or VTERM_KEY_NONE and a character
    uint32_t ch;
    VTermModifier mod;
    const char* console;   // the bytes the Linux console sends
    const char* line;      // the key tester's row
    const char* console_line; // the row on the console, when it differs
};

const DialectKey KEYS[] = {
    {"F1", VTermKey(VTERM_KEY_FUNCTION(1)), 0, VTERM_MOD_NONE, "\x1b[[A",
     "3B00  00 -               F1", nullptr},
    {"M-F4", VTermKey(VTERM_KEY_FUNCTION(4)), 0, VTERM_MOD_ALT, "\x1b\x1b[[D",
     "6B00  08 Alt             Alt-F4", nullptr},
    // The console sends the plain arrow whatever the modifier.
    {"C-Left", VTERM_KEY_LEFT, 0, VTERM_MOD_CTRL, "\x1b[D",
     "7300  04 Ctrl            Ctrl-Left", "4B00  00 -               Left"},
    {"C-s", VTERM_KEY_NONE, 's', VTERM_MOD_CTRL, "\x13",
     "1F13  04 Ctrl            Ctrl-S", nullptr},
    {"M-b", VTERM_KEY_NONE, 'b', VTERM_MOD_ALT, "\x1b" "b",
     "3000  08 Alt             Alt-B", nullptr},
    {"Home", VTERM_KEY_HOME, 0, VTERM_MOD_NONE, "\x1b[1~",
     "4700  00 -               Home", nullptr},
    {"End", VTERM_KEY_END, 0, VTERM_MOD_NONE, "\x1b[4~",
     "4F00  00 -               End", nullptr},
    {"Up", VTERM_KEY_UP, 0, VTERM_MOD_NONE, "\x1b[A",
     "4800  00 -               Up", nullptr},
    {"Down", VTERM_KEY_DOWN, 0, VTERM_MOD_NONE, "\x1b[B",
     "5000  00 -               Down", nullptr},
    {"Left", VTERM_KEY_LEFT, 0, VTERM_MOD_NONE, "\x1b[D",
     "4B00  00 -               Left", nullptr},
    {"Right", VTERM_KEY_RIGHT, 0, VTERM_MOD_NONE, "\x1b[C",
     "4D00  00 -               Right", nullptr},
};

std::string row_of(const std::string& screen, int r)
{
    std::istringstream in(screen);
    std::string line;
    for (int i = 0; i <= r && std::getline(in, line); ++i) {
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

bool have_program(const std::string& name)
{
    return e2e::run_command({"sh", "-c", "command -v " + name}).status == 0;
}

// A private directory for screen's sockets, gone with the test.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = testing::TempDir() + "qc-dialects.XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~ScratchDir() { e2e::run_command({"rm", "-rf", path_}); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Each key to the libvterm terminal, then its row checked.
void expect_rows(e2e::VtermTerminal& t, bool console)
{
    int r = FIRST_LIST_ROW;
    for (const DialectKey& k : KEYS) {
        if (console)
            t.send(k.console);
        else if (k.key != VTERM_KEY_NONE)
            t.press(k.key, k.mod);
        else
            t.press_char(k.ch, k.mod);
        const char* want = console && k.console_line ? k.console_line : k.line;
        EXPECT_TRUE(t.wait_for_row(r, want)) << k.tmux << "\n" << t.screen();
        ++r;
    }
}

// Ctrl-C twice ends the key tester, so the keys went through as keys.
void expect_ends_on_ctrl_c(e2e::VtermTerminal& t)
{
    t.send("\x03\x03");
    for (int i = 0; i < 250 && t.running(); ++i)
        t.pump(20);
    EXPECT_FALSE(t.running()) << t.screen();
}

TEST(DialectsE2E, Tmux)
{
    e2e::TmuxSession s(e2e::reporting_exit(PCKEYS));
    ASSERT_TRUE(s.wait_for(TITLE_END)) << s.screen();
    int r = FIRST_LIST_ROW;
    for (const DialectKey& k : KEYS) {
        s.send_keys({k.tmux});
        bool shown = false;
        for (int i = 0; i < 200 && !shown; ++i) {
            shown = row_of(s.screen(), r) == k.line;
            if (!shown)
                usleep(25000);
        }
        EXPECT_TRUE(shown) << k.tmux << "\n" << s.screen();
        ++r;
    }
    s.send_keys({"C-c", "C-c"});
    EXPECT_TRUE(s.wait_for("EXIT=0")) << s.screen();
}

TEST(DialectsE2E, GnuScreen)
{
    if (!have_program("screen"))
        GTEST_SKIP() << "GNU screen is not installed";
    ScratchDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string name = "qc-dialects-" + std::to_string(getpid());
    // No user or system start-up file: screen's own defaults only.
    const std::vector<std::pair<std::string, std::string>> env = {
        {"SCREENDIR", dir.path()}, {"HOME", dir.path()}, {"SYSSCREENRC", "/dev/null"}};
    {
        e2e::VtermTerminal t({"screen", "-q", "-S", name, PCKEYS}, "xterm-256color", env);
        ASSERT_TRUE(t.wait_for(TITLE_END)) << t.screen();
        expect_rows(t, false);
        expect_ends_on_ctrl_c(t);
    }
    // A session left behind by a failure must not outlive the test.
    e2e::run_command({"env", "SCREENDIR=" + dir.path(), "screen", "-S", name, "-X", "quit"});
}

TEST(DialectsE2E, LinuxConsole)
{
    e2e::VtermTerminal t({PCKEYS}, "linux");
    ASSERT_TRUE(t.wait_for(TITLE_END)) << t.screen();
    expect_rows(t, true);
    expect_ends_on_ctrl_c(t);
}

} // namespace
