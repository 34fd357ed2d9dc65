// The user's command for an alarm: found on PATH, run without a shell with
// the alarm in its environment, not waited for, its output kept off the
// screen, and the event text arriving byte for byte whatever it holds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/stat.h>
#include <thread>

#include "platform/resident/notify_command.h"

namespace {

namespace fs = std::filesystem;
using namespace pc::resident;

// A uniquely named directory under the system temp directory, removed with its contents when the
// object is destroyed. The error_code overload keeps a failed removal from throwing out of the
// destructor.
struct TempDir {
    fs::path path;
    TempDir()
    {
        std::random_device rd;
        path = fs::temp_directory_path() / ("notify-test-" + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path write(const std::string& name, const std::string& text, fs::perms mode) const
    {
        // The temporary stream is flushed and closed at the end of this statement, before the
        // permissions are set.
        std::ofstream(path / name) << text;
        fs::permissions(path / name, mode);
        return path / name;
    }
};

// Read in binary mode so the event text can be compared byte for byte.
std::string read(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A bare name is searched along the colon-separated list, and an entry that does not exist is
// skipped. A full path with a null list is checked directly. A non-executable file, a directory,
// an absent name and an empty name all give an empty result.
TEST(NotifyCommand, FoundOnThePathOrByItsPath)
{
    TempDir d;
    auto script = d.write("note", "#!/bin/sh\n", fs::perms::owner_all);
    d.write("plain", "text", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(d.path / "dir");
    std::string path = "/nonexistent:" + d.path.string();

    EXPECT_EQ(find_program("note", path.c_str()), script.string());
    EXPECT_EQ(find_program(script.string(), nullptr), script.string());
    for (const char* missing : {"plain", "dir", "absent", ""})
        EXPECT_FALSE(find_program(missing, path.c_str())) << missing;
    EXPECT_FALSE(find_program((d.path / "plain").string(), nullptr));
}

// The script records its environment and where its fd 1 points. The event holds quotes, $( ),
// backticks and a semicolon, so running through a shell would create X, Y or Z.
TEST(NotifyCommand, RunsDetachedWithTheEventUnharmed)
{
    TempDir d;
    auto script = d.write("note",
                          "#!/bin/sh\n"
                          "cd \"$QC_OUT\" || exit 1\n"
                          "printf '%s' \"$PINGAL_EVENT\" > event\n"
                          "printf '%s|%s' \"$PINGAL_TIME\" \"$PINGAL_TAG\" > time_tag\n"
                          "out=$(readlink /proc/$$/fd/1)\n"
                          "printf '%s' \"$out\" > stdout\n"
                          "echo on the screen\n"
                          "sleep 1\n"
                          "touch done\n",
                          fs::perms::owner_all);
    const std::string event = "Say \"hi\" 'now' $(touch X) `touch Y` ; touch Z\nline two";
    auto start = std::chrono::steady_clock::now();
    // The script sleeps for a second, so returning within 700 ms shows the call did not wait for
    // it.
    ASSERT_TRUE(start_detached(script.string(), {{"PINGAL_EVENT", event},
                                                 {"PINGAL_TIME", "14:30"},
                                                 {"PINGAL_TAG", "JB"},
                                                 {"QC_OUT", d.path.string()}}));
    // Not waited for: the command is still asleep.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(700));
    // Polls for the marker for at most 100 × 50 ms, which is 5 s.
    for (int i = 0; i < 100 && !fs::exists(d.path / "done"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(d.path / "done"));

    EXPECT_EQ(read(d.path / "event"), event);
    EXPECT_EQ(read(d.path / "time_tag"), "14:30|JB");
    // The command's standard output is /dev/null, so its echo does not reach the screen.
    EXPECT_EQ(read(d.path / "stdout"), "/dev/null");
    for (const char* planted : {"X", "Y", "Z"})
        EXPECT_FALSE(fs::exists(d.path / planted)) << planted;
}

} // namespace
