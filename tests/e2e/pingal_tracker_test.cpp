// PINGAL's screen tracker runs in a process of its own: output that once
// crashed or hung libvterm, and the tracker killed on purpose while the
// child prints, leave PINGAL, the shell and the box working.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "restore_rig.h"
#include "tmux_session.h"

namespace {

using e2e::PINGAL;

const std::string CORPUS = TESTS_DIR "/fuzz/corpus/screen_tracker";

std::string pingal_bash(const e2e::ScratchDir& dir)
{
    return "cd " + dir.path() + " && env -u QC_RESIDENT_HOSTS PS1='$ ' " + PINGAL
           + " -- bash --norc --noprofile; echo EXIT=$?; sleep 60";
}

std::string read_text(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// PINGAL's pid, as the shell under it tells.
pid_t pingal_pid(const e2e::TmuxSession& s)
{
    s.type("echo PINGAL=$PPID=\n");
    if (!s.wait_for("=\n$"))
        return -1;
    std::string screen = s.screen();
    std::size_t at = screen.rfind("PINGAL=");
    return at == std::string::npos ? -1 : pid_t(std::stol(screen.substr(at + 7)));
}

// PINGAL's tracker processes (its other child is the shell).
std::vector<pid_t> trackers_of(pid_t pingal)
{
    std::vector<pid_t> out;
    std::string p = std::to_string(pingal);
    std::istringstream children(read_text("/proc/" + p + "/task/" + p + "/children"));
    for (pid_t child; children >> child;)
        if (read_text("/proc/" + std::to_string(child) + "/comm") == "pingal-tracker\n")
            out.push_back(child);
    return out;
}

// The shell answers, the box comes up and goes, and the screen is as it was.
void session_still_works(const e2e::TmuxSession& s, const std::string& tag)
{
    s.type("clear; echo alive-$((6*7))-" + tag + "\n");
    ASSERT_TRUE(s.wait_for("alive-42-" + tag + "\n$")) << s.screen();
    e2e::Look before = e2e::settled_look(s);
    ASSERT_TRUE(e2e::pop_box(s)) << tag;
    e2e::Look after = e2e::settled_look(s);
    EXPECT_EQ(after, before) << tag << "\n" << e2e::differences(after, before);
}

TEST(PingalTracker, OutputThatCrashedOrHungLibvtermLeavesTheSessionWhole)
{
    e2e::ScratchDir dir;
    e2e::TmuxSession s(pingal_bash(dir));
    ASSERT_TRUE(s.wait_for("\n$")) << s.screen();
    s.type("printf '\\e/[;;;;;::::::;;;:::'; echo; echo printed\n");
    ASSERT_TRUE(s.wait_for("printed\n$")) << s.screen();
    session_still_works(s, "line");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CORPUS)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("crash-", 0) != 0 && name.rfind("hang-", 0) != 0)
            continue;
        ++files;
        // The bytes as they stand, then a reset for tmux's sake.
        s.type("cat '" + entry.path().string() + "'; printf '\\030\\033\\\\\\033c'; echo done-" + name + "\n");
        ASSERT_TRUE(s.wait_for("done-" + name + "\n$")) << name << "\n" << s.screen();
    }
    EXPECT_GE(files, 8);
    session_still_works(s, "corpus");
    s.type("exit 3\n");
    EXPECT_TRUE(s.wait_for("EXIT=3")) << s.screen();
}

TEST(PingalTracker, TrackerKilledWhileTheChildPrintsIsReplaced)
{
    for (bool terminal_alt : {true, false}) {
        SCOPED_TRACE(terminal_alt ? "terminal keeps an alternate screen" : "terminal without one");
        e2e::ScratchDir dir;
        std::vector<std::pair<std::string, std::string>> options;
        if (!terminal_alt)
            options.emplace_back("alternate-screen", "off");
        e2e::TmuxSession s(pingal_bash(dir), 80, 25, options);
        ASSERT_TRUE(s.wait_for("\n$")) << s.screen();
        pid_t pingal = pingal_pid(s);
        ASSERT_GT(pingal, 0) << s.screen();
        for (int sig : {SIGSEGV, SIGKILL}) {
            std::vector<pid_t> trackers = trackers_of(pingal);
            ASSERT_EQ(trackers.size(), 1u);
            s.type("for i in $(seq 1 200); do echo line $i; sleep 0.005; done; echo done-" + std::to_string(sig)
                   + "\n");
            ASSERT_TRUE(s.wait_for("line 20\n")) << s.screen();
            ASSERT_EQ(::kill(trackers[0], sig), 0);
            ASSERT_TRUE(s.wait_for("done-" + std::to_string(sig) + "\n$", 10000)) << s.screen();
            // Over the screen as it stands (not known to the new tracker).
            ASSERT_TRUE(e2e::pop_box(s)) << s.screen();
            if (terminal_alt) {
                // The terminal gave the screen back itself.
                EXPECT_TRUE(s.wait_for("done-" + std::to_string(sig) + "\n$")) << s.screen();
            }
            session_still_works(s, std::to_string(sig));
            std::vector<pid_t> now = trackers_of(pingal);
            ASSERT_EQ(now.size(), 1u);
            EXPECT_NE(now[0], trackers[0]);
        }
        s.type("exit 4\n");
        EXPECT_TRUE(s.wait_for("EXIT=4")) << s.screen();
    }
}

} // namespace
