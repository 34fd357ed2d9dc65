// The key tester on a real terminal: keys as tmux sends them, the screen
// read back, exit codes, and the terminal given back on the way out.
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include <unistd.h>

#include "tmux_session.h"

namespace {

// BIN_DIR is a string literal joined to the program name at compile time, so this is the built key
// tester's full path.
const std::string PCKEYS = BIN_DIR "/pckeys";
// Text from the end of the title row. Seeing it shows pckeys has drawn its screen. Its absence
// later shows the screen was left or the title was cut.
constexpr const char* TITLE_END = "Ctrl-C Ctrl-C ends";

// Runs pckeys and afterwards reports whether the terminal modes are those
// it found ("SAME") and its exit code.
std::string pckeys_checking_modes(const std::string& how = PCKEYS)
{
    // The modes are saved with stty -g before pckeys and compared after it. $? is kept in code
    // before the comparison overwrites it. The closing sleep keeps the pane open so its output can
    // still be read.
    return "s=$(stty -g); " + how + "; code=$?; [ \"$s\" = \"$(stty -g)\" ] && echo SAME; "
           "echo EXIT=$code; sleep 60";
}

// One key and the row it should produce: BIOS word in hex, shift-state byte, shift names, then the
// key's name.
struct KeyCase {
    const char* key; // as tmux names it
    const char* line;
};

TEST(PckeysE2E, KeysShowTheirBiosWordShiftStateAndName)
{
    const KeyCase cases[] = {
        {"F1", "3B00  00 -               F1"},
        {"M-F4", "6B00  08 Alt             Alt-F4"},
        {"C-Left", "7300  04 Ctrl            Ctrl-Left"},
        {"C-s", "1F13  04 Ctrl            Ctrl-S"}, // no flow control
        {"C-q", "1011  04 Ctrl            Ctrl-Q"},
        {"M-b", "3000  08 Alt             Alt-B"},
        {"C-c", "2E03  04 Ctrl            Ctrl-C"}, // a key, not a signal
        {"Escape", "011B  00 -               Esc"},
        {"C-End", "7500  04 Ctrl            Ctrl-End"},
        {"Home", "4700  00 -               Home"},
        {"BSpace", "0E08  00 -               Backspace"},
        {"x", "2D78  00 -               x"},
    };
    e2e::TmuxSession s(e2e::reporting_exit(PCKEYS));
    ASSERT_TRUE(s.wait_for(TITLE_END)) << s.screen();
    for (const KeyCase& c : cases) {
        // Each key's row is waited for before the next key is sent.
        s.send_keys({c.key});
        EXPECT_TRUE(s.wait_for(c.line)) << c.key << "\n" << s.screen();
    }
}

TEST(PckeysE2E, TheListScrollsUnderTheHeadingWhenFull)
{
    e2e::TmuxSession s(e2e::reporting_exit(PCKEYS));
    ASSERT_TRUE(s.wait_for(TITLE_END));
    // With 26 keys and 23 list rows, rows for a, b and c scroll away, so d's row (2064) is the
    // oldest still shown while both heading rows stay.
    s.type("abcdefghijklmnopqrstuvwxyz"); // 26 keys for 23 rows
    ASSERT_TRUE(s.wait_for("2C7A  00 -               z")) << s.screen();
    std::string screen = s.screen();
    EXPECT_NE(screen.find(TITLE_END), std::string::npos);
    EXPECT_NE(screen.find("Word  Shift"), std::string::npos);
    EXPECT_EQ(screen.find("1E61"), std::string::npos) << screen; // 'a' scrolled away
    EXPECT_NE(screen.find("2064  00 -               d"), std::string::npos) << screen;
}

TEST(PckeysE2E, EscTwiceEndsWithExitZeroAndGivesTheTerminalBack)
{
    e2e::TmuxSession s(pckeys_checking_modes());
    ASSERT_TRUE(s.wait_for(TITLE_END));
    // The first Escape is waited for as its own 011B row, so the second arrives as a separate key.
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for("011B"));
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for("EXIT=0")) << s.screen();
    std::string screen = s.screen();
    EXPECT_NE(screen.find("SAME"), std::string::npos) << screen;
    EXPECT_EQ(screen.find(TITLE_END), std::string::npos) << "still on the alternate screen";
}

TEST(PckeysE2E, CtrlCTwiceEndsWithExitZero)
{
    e2e::TmuxSession s(pckeys_checking_modes());
    ASSERT_TRUE(s.wait_for(TITLE_END));
    s.send_keys({"C-c", "C-c"});
    ASSERT_TRUE(s.wait_for("EXIT=0")) << s.screen();
    EXPECT_NE(s.screen().find("SAME"), std::string::npos);
}

TEST(PckeysE2E, EscThenCtrlCDoesNotEnd)
{
    e2e::TmuxSession s(e2e::reporting_exit(PCKEYS));
    ASSERT_TRUE(s.wait_for(TITLE_END));
    // Only the same key twice ends the tester. Escape then Ctrl-C shows two rows, and F2's row
    // (3C00) proves keys are still read.
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_for("011B"));
    s.send_keys({"C-c"});
    ASSERT_TRUE(s.wait_for("2E03"));
    s.send_keys({"F2"});
    EXPECT_TRUE(s.wait_for("3C00")) << s.screen();
    EXPECT_EQ(s.screen().find("EXIT="), std::string::npos);
}

TEST(PckeysE2E, TerminationBySignalGivesTheTerminalBack)
{
    // This process's pid in the name keeps parallel runs apart. Any leftover file is removed
    // before the shell writes the new pid.
    const std::string pid_file = testing::TempDir() + "pckeys_e2e_pid." + std::to_string(getpid());
    std::remove(pid_file.c_str());
    // pckeys runs in the background with its input reopened from /dev/tty, so it still reads the
    // pane. Its pid goes to the file, and wait passes its status on as code.
    e2e::TmuxSession s(pckeys_checking_modes(PCKEYS + " </dev/tty & echo $! >" + pid_file
                                             + "; wait $!"));
    ASSERT_TRUE(s.wait_for(TITLE_END)) << s.screen();
    pid_t pid = 0;
    std::ifstream(pid_file) >> pid;
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    // 143 is 128 plus SIGTERM's number 15, the shell's status for a child ended by that signal.
    ASSERT_TRUE(s.wait_for("EXIT=143")) << s.screen(); // killed by SIGTERM, as before
    std::string screen = s.screen();
    EXPECT_NE(screen.find("SAME"), std::string::npos) << screen;
    EXPECT_EQ(screen.find(TITLE_END), std::string::npos);
    std::remove(pid_file.c_str());
}

TEST(PckeysE2E, CtrlZStopsWithTheTerminalGivenBackAndFgRepaints)
{
    // An interactive bash without start-up files has job control for Ctrl-Z and fg. Its plain "$ "
    // prompt is what the wait looks for.
    e2e::TmuxSession s("env PS1='$ ' bash --norc --noprofile -i");
    ASSERT_TRUE(s.wait_for("$"));
    s.type(PCKEYS);
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for(TITLE_END));
    // F5's row is on the list before the stop, so it is there to be drawn again after fg.
    s.send_keys({"F5"});
    ASSERT_TRUE(s.wait_for("3F00"));
    s.send_keys({"C-z"});
    ASSERT_TRUE(s.wait_for("Stopped")) << s.screen();
    EXPECT_EQ(s.screen().find(TITLE_END), std::string::npos);
    // The shell reads lines again: cooked mode with echo.
    s.type("echo cooked-$((6*7))");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for("cooked-42")) << s.screen();
    s.type("fg");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for(TITLE_END)) << s.screen();
    EXPECT_TRUE(s.wait_for("3F00")) << "the list is repainted";
    // A new key after fg shows pckeys reads keys again, not shell lines.
    s.send_keys({"F6"});
    EXPECT_TRUE(s.wait_for("4000")) << s.screen();
    s.send_keys({"C-c", "C-c"});
    EXPECT_TRUE(s.wait_gone(TITLE_END));
}

TEST(PckeysE2E, ResizeRepaintsTheWholeScreen)
{
    e2e::TmuxSession s(e2e::reporting_exit(PCKEYS));
    ASSERT_TRUE(s.wait_for(TITLE_END));
    s.resize(60, 25); // cuts the title
    ASSERT_TRUE(s.wait_gone(TITLE_END)) << s.screen();
    // Widening back to 80 columns brings the title back, which only a full repaint can do.
    s.resize(80, 25);
    EXPECT_TRUE(s.wait_for(TITLE_END)) << s.screen();
}

TEST(PckeysE2E, NoColorShowsTheMonochromeScreen)
{
    e2e::TmuxSession colour(e2e::reporting_exit(PCKEYS));
    e2e::TmuxSession mono(e2e::reporting_exit("NO_COLOR=1 " + PCKEYS));
    ASSERT_TRUE(colour.wait_for(TITLE_END));
    ASSERT_TRUE(mono.wait_for(TITLE_END));
    // The title is black on light grey: a colour pair, or reverse video.
    std::string c = colour.screen(true);
    // screen(true) captures the rows with their escape sequences, so the colour codes can be
    // searched.
    std::string m = mono.screen(true);
    EXPECT_NE(c.find("\x1b[30m\x1b[47m"), std::string::npos) << c.substr(0, 200);
    EXPECT_EQ(m.find("\x1b[47m"), std::string::npos) << m.substr(0, 200);
    EXPECT_NE(m.find("\x1b[7m"), std::string::npos) << m.substr(0, 200);
}

TEST(PckeysE2E, TooSmallTerminalIsRefusedWithExitCode2)
{
    // A 60x20 pane, below the 80x25 minimum the message names.
    e2e::TmuxSession s(e2e::reporting_exit(PCKEYS), 60, 20);
    EXPECT_TRUE(s.wait_for("pckeys: the terminal must be at least 80x25 (it is 60x20)"))
        << s.screen();
    EXPECT_TRUE(s.wait_for("EXIT=2")) << s.screen();
}

TEST(PckeysE2E, HelpAndVersionNeedNoTerminal)
{
    // run_command gives no terminal, yet --version and --help still exit 0.
    e2e::CommandResult version = e2e::run_command({PCKEYS, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "pckeys " QC_VERSION "\n");
    e2e::CommandResult help = e2e::run_command({PCKEYS, "--help"});
    EXPECT_EQ(help.status, 0);
    // rfind from position 0 finds the text only at the start, so this checks the help begins with
    // the usage line.
    EXPECT_EQ(help.out.rfind("Usage: pckeys\n", 0), 0u) << help.out;
}

TEST(PckeysE2E, WithoutATerminalItRefusesWithExitCode2)
{
    // Without a terminal on standard input and output, pckeys prints this one line and exits 2.
    e2e::CommandResult r = e2e::run_command({PCKEYS});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "pckeys: standard input and output must be a terminal\n");
}

} // namespace
