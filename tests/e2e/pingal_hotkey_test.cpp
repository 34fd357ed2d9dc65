// PINGAL's hot key while the shell under it is busy: the box comes up in
// the middle of endless output and the output goes on after it; a child
// stuck inside a sequence gets a beep instead of a box; and a bracketed
// paste holding Alt-B's bytes reaches the child as text.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "restore_rig.h"
#include "tmux_session.h"

namespace {

using e2e::BOX_MARK;
using e2e::PINGAL;
using e2e::ScratchDir;

std::string pingal_shell(const ScratchDir& dir)
{
    return "cd " + dir.path() + " && env -u QC_RESIDENT_HOSTS PS1='$ ' " + PINGAL + " -- sh; sleep 60";
}

std::uintmax_t size_of(const std::string& file)
{
    std::error_code ec;
    auto n = std::filesystem::file_size(file, ec);
    return ec ? 0 : n;
}

std::string contents(const std::string& file)
{
    std::ifstream f(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Waits until the file holds more than `bytes`.
bool grows_past(const std::string& file, std::uintmax_t bytes, int timeout_ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (size_of(file) > bytes)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(PingalHotKey, OpensDuringEndlessOutputAndTheOutputGoesOn)
{
    ScratchDir dir;
    e2e::TmuxSession s(pingal_shell(dir));
    ASSERT_TRUE(s.wait_for("\n$")) << s.screen();
    s.type("yes\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        s.send_keys({"M-b"});
        // The box is never lost while output runs. How soon it comes is set
        // by how far the screen tracking lags the relay (bench/run.sh
        // measures it); this only bounds it.
        ASSERT_TRUE(s.wait_for("New alarm time: ", 5000)) << s.screen();
        EXPECT_TRUE(s.wait_for(BOX_MARK, 500)) << s.screen();
        // The child is frozen while the box is up.
        std::string boxed = s.screen();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(s.screen(), boxed);
        s.send_keys({"Escape"});
        ASSERT_TRUE(s.wait_gone(BOX_MARK)) << s.screen();
        std::string out = dir.path() + "/after" + std::to_string(round);
        s.pipe_output(out);
        EXPECT_TRUE(grows_past(out, 100000, 3000)) << "no output after the box";
        s.stop_pipe();
        std::string text = contents(out);
        EXPECT_NE(text.find("y\r\ny\r\ny\r\n"), std::string::npos);
    }
    s.send_keys({"C-c"});
    EXPECT_TRUE(s.wait_for("^C\n$")) << s.screen();
}

TEST(PingalHotKey, AChildStuckInsideASequenceGetsABeepInstead)
{
    ScratchDir dir;
    e2e::TmuxSession s(pingal_shell(dir));
    ASSERT_TRUE(s.wait_for("\n$")) << s.screen();
    std::string out = dir.path() + "/out";
    s.type("printf 'stuck\\033[1'; sleep 2; printf 'mfree'\n");
    ASSERT_TRUE(s.wait_for("stuck")) << s.screen();
    s.pipe_output(out);
    auto t0 = std::chrono::steady_clock::now();
    s.send_keys({"M-b"});
    while (contents(out).find('\a') == std::string::npos
           && std::chrono::steady_clock::now() < t0 + std::chrono::milliseconds(1500))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    EXPECT_NE(contents(out).find('\a'), std::string::npos) << "no beep";
    EXPECT_LT(ms.count(), 1000);
    EXPECT_EQ(s.screen().find(BOX_MARK), std::string::npos);
    // The child goes on as it would have.
    EXPECT_TRUE(s.wait_for("stuckfree")) << s.screen();
}

TEST(PingalHotKey, APastedAltBReachesTheChild)
{
    ScratchDir dir;
    e2e::TmuxSession s(pingal_shell(dir));
    ASSERT_TRUE(s.wait_for("\n$")) << s.screen();
    s.type("stty -echo; printf '\\033[?2004h'; cat -v\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s.paste("a\x1b" "bz", true);
    s.send_keys({"Enter"});
    EXPECT_TRUE(s.wait_for("^[[200~a^[bz^[[201~")) << s.screen();
    EXPECT_EQ(s.screen().find(BOX_MARK), std::string::npos);
    // Typed, the same key is the hot key.
    s.send_keys({"M-b"});
    EXPECT_TRUE(s.wait_for(BOX_MARK)) << s.screen();
    s.send_keys({"Escape"});
    EXPECT_TRUE(s.wait_gone(BOX_MARK)) << s.screen();
}

} // namespace
