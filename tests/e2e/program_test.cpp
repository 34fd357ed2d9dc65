// Start and end of a text program on a real terminal: the terminal comes
// back in the modes it had after a run-time error, an exception, exit(), a
// crash, and around a child program. The test binary doubles as the program:
// started with QC_E2E_SCENARIO set, it runs that scenario instead of tests.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "platform/host/program.h"
#include "platform/runtime.h"
#include "tmux_session.h"

namespace {

const std::string SELF = BIN_DIR "/e2e_tests";

void show(pc::Machine& m, const char* text)
{
    for (const char* p = text; *p; ++p) {
        pc::Regs r;
        r.ax = uint16_t(0x0E00 | uint8_t(*p));
        m.int10(r);
    }
}

int scenario_body(const std::string& which, pc::Machine& m)
{
    m.at_exit([] {
        std::fputs("exit handler ran\r\n", stdout);
        std::fflush(stdout);
    });
    show(m, "scenario running");
    if (which == "child") {
        m.host().suspend();
        std::string line = "stty -g > '" + std::string(std::getenv("QC_E2E_FILE")) + "'";
        if (std::system(line.c_str()) != 0)
            return 9;
        m.host().resume(m);
        show(m, " / back from child");
    }
    m.read_key_word();
    if (which == "runtime_error")
        throw pc::RuntimeError(101, {0x1234, 0x0056});
    if (which == "exception")
        throw std::runtime_error("something broke");
    if (which == "exit")
        std::exit(3);
    if (which == "segv")
        std::raise(SIGSEGV);
    return 0;
}

int run_scenario(const std::string& which)
{
    char name[] = "scenario";
    char* argv[] = {name, nullptr};
    const pc::ProgramInfo info{"scenario", "Usage: scenario\n", true};
    return pc::run_text_program(1, argv, info, [&](pc::Machine& m, std::span<char*>) {
        return scenario_body(which, m);
    });
}

[[maybe_unused]] const int scenario_exit = [] {
    if (const char* which = std::getenv("QC_E2E_SCENARIO"))
        std::exit(run_scenario(which));
    return 0;
}();

// Runs a scenario, then reports whether the terminal modes are those it
// found ("SAME") and the exit code.
std::string scenario(const std::string& which, const std::string& extra_env = "")
{
    return "s=$(stty -g); " + extra_env + " QC_E2E_SCENARIO=" + which + " " + SELF
           + "; code=$?; [ \"$s\" = \"$(stty -g)\" ] && echo SAME; echo EXIT=$code; sleep 60";
}

struct EndCase {
    const char* scenario;
    const char* exit_line;
    const char* message; // shown on the main screen after the end, or ""
};

TEST(ProgramE2E, EveryEndGivesTheTerminalBackInItsModes)
{
    const EndCase cases[] = {
        {"normal", "EXIT=0", "exit handler ran"},
        {"runtime_error", "EXIT=101", "exit handler ran\nRuntime error 101 at 1234:0056."},
        {"exception", "EXIT=1", "scenario: something broke"},
        {"exit", "EXIT=3", ""},
        {"segv", "EXIT=", ""}, // 139, or a sanitizer's own code
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.scenario);
        e2e::TmuxSession s(scenario(c.scenario));
        ASSERT_TRUE(s.wait_for("scenario running")) << s.screen();
        s.send_keys({"Enter"});
        ASSERT_TRUE(s.wait_for(c.exit_line)) << s.screen();
        std::string screen = s.screen();
        EXPECT_NE(screen.find("SAME"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("scenario running"), std::string::npos) << "alternate screen left";
        EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
        if (std::string(c.scenario) == "segv") {
            EXPECT_EQ(screen.find("EXIT=0"), std::string::npos) << screen;
        }
    }
}

TEST(ProgramE2E, AChildGetsTheTerminalInItsOwnModesAndTheScreenComesBack)
{
    const std::string file = testing::TempDir() + "qc_e2e_child_modes." + std::to_string(getpid());
    std::remove(file.c_str());
    e2e::TmuxSession s("s=$(stty -g); QC_E2E_FILE=" + file + " QC_E2E_SCENARIO=child " + SELF
                       + "; [ \"$s\" = \"$(cat " + file + ")\" ] && echo CHILD-SAME; sleep 60");
    ASSERT_TRUE(s.wait_for("scenario running / back from child")) << s.screen();
    s.send_keys({"Enter"});
    EXPECT_TRUE(s.wait_for("CHILD-SAME")) << s.screen();
    std::remove(file.c_str());
}

} // namespace
