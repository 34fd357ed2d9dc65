// ORVAL stopped from outside while a file is being edited: the terminal
// shut (also under nohup, where the hangup signal is ignored), or a
// termination, interrupt, quit or hangup sent by kill. Each way, the text
// typed so far is in the recovery file before ORVAL ends.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "vterm_terminal.h"

namespace {

namespace fs = std::filesystem;

const std::string ORVAL = BIN_DIR "/orval";

class OrvalStop : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "orval-stop-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string read(const fs::path& p) const
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

enum class Stop { CloseTerminal, Signal };

struct StopCase {
    const char* what;
    bool hangup_ignored; // started under nohup
    Stop stop;
    int sig;        // sent, for Stop::Signal
    bool killed;    // ended by a signal (which), else exited
    int ending;     // the signal, or the exit code
};

} // namespace

TEST_F(OrvalStop, TheTextIsKeptHoweverTheEditorIsStopped)
{
    const StopCase cases[] = {
        {"terminal shut", false, Stop::CloseTerminal, 0, true, SIGHUP},
        {"terminal shut under nohup", true, Stop::CloseTerminal, 0, false, 129},
        {"kill -HUP", false, Stop::Signal, SIGHUP, true, SIGHUP},
        {"kill -TERM", false, Stop::Signal, SIGTERM, true, SIGTERM},
        {"kill -INT", false, Stop::Signal, SIGINT, true, SIGINT},
        {"kill -QUIT", false, Stop::Signal, SIGQUIT, true, SIGQUIT},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "NOTE.TXT.SAV");
        std::ofstream(dir / "NOTE.TXT", std::ios::binary) << "hello\r\nworld\r\n";
        const std::string line = std::string("ulimit -c 0; cd '") + dir.string() + "' && "
                                 + (c.hangup_ignored ? "trap '' HUP; " : "") + "exec '" + ORVAL
                                 + "' NOTE.TXT";
        e2e::VtermTerminal t({"sh", "-c", line}, "xterm-256color");
        ASSERT_TRUE(t.wait_for("world")) << t.screen();
        t.send("X"); // over the h: editing starts in overwrite mode
        ASSERT_TRUE(t.wait_for("Xello")) << t.screen();
        if (c.stop == Stop::CloseTerminal)
            t.hang_up();
        else
            ::kill(t.pid(), c.sig);
        const std::optional<int> status = t.end_status(5000);
        ASSERT_TRUE(status) << "still running";
        if (c.killed) {
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.ending) << *status;
        } else {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == c.ending) << *status;
        }
        EXPECT_EQ(read(dir / "NOTE.TXT.SAV"), "Xello\r\nworld\r\n");
        EXPECT_EQ(read(dir / "NOTE.TXT"), "hello\r\nworld\r\n");
    }
}
