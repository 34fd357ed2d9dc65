// PINGAL on a real terminal: the usage text, then a shell under it; the
// Alt-B box over the shell's screen and the screen given back exactly;
// an alarm that rings and is deleted; a second copy refused inside the
// session; unloading, after which PINGAL installs again.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <span>
#include <thread>
#include <unistd.h>

#include "platform/resident/shared_segment.h"
#include "tmux_session.h"

namespace {

const std::string PINGAL = BIN_DIR "/pingal";
constexpr const char* USAGE_LINE = "Press ALT-B to examine today's alarm que or to set a new alarm";
constexpr std::size_t RECORD_SIZE = 1031;
// ALARM.DAT: the date stamp, 21 times, 42 reserved bytes, 21 events of 41
// bytes (length first), 21 tags of 4.
constexpr std::size_t AT_TIMES = 2;
constexpr std::size_t AT_EVENTS = 86;
constexpr std::size_t EVENT_SIZE = 41;

// The shared block: the mirror's segment and offset, the identification,
// the block's own address, then the table as ALARM.DAT holds it.
constexpr std::size_t BLOCK_SIZE = 1048;
constexpr std::size_t AT_IDENT = 4;
constexpr std::size_t AT_TABLE = 17;

class ScratchDir {
public:
    ScratchDir()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path()
                / ("pingal-e2e-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string file(const char* name) const { return (path_ / name).string(); }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

std::vector<uint8_t> file_bytes(const std::string& name)
{
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

int word_at(const std::vector<uint8_t>& b, std::size_t at)
{
    return int16_t(b[at] | (b[at + 1] << 8));
}

std::string slot_event(const std::vector<uint8_t>& b, int slot)
{
    std::size_t at = AT_EVENTS + std::size_t(slot - 1) * EVENT_SIZE;
    return std::string(b.begin() + long(at) + 1, b.begin() + long(at) + 1 + b[at]);
}

int slot_time(const std::vector<uint8_t>& b, int slot)
{
    return word_at(b, AT_TIMES + std::size_t(slot - 1) * 2);
}

std::tm local_now()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// The scheduler's day count: 1 January 1960 is day 1.
int today_stamp()
{
    using namespace std::chrono;
    std::tm tm = local_now();
    sys_days today = year(tm.tm_year + 1900) / month(unsigned(tm.tm_mon + 1)) / day(unsigned(tm.tm_mday));
    return int((today - sys_days(year(1959) / December / 31)).count());
}

// "2:05pm" for the current minute, after waiting out the last seconds of
// a minute so that the time is not past by the time it is typed.
std::string typed_time_now(int& hhmm)
{
    while (local_now().tm_sec >= 50)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    std::tm tm = local_now();
    hhmm = tm.tm_hour * 100 + tm.tm_min;
    int h12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d%s", h12, tm.tm_min, tm.tm_hour < 12 ? "am" : "pm");
    return buf;
}

// PINGAL hosting sh in dir, from a shell that reports its exit code.
std::string pingal_in(const ScratchDir& dir, const std::string& args = "-- sh")
{
    return "cd " + dir.path() + " && env -u QC_RESIDENT_HOSTS PS1='$ ' " + PINGAL + " " + args
           + "; echo EXIT=$?; sleep 60";
}

struct PingalE2E : ::testing::Test {
    ScratchDir dir;

    // Starts PINGAL and waits for its shell's prompt under the usage text.
    void start(e2e::TmuxSession& s)
    {
        ASSERT_TRUE(s.wait_for(USAGE_LINE)) << s.screen();
        ASSERT_TRUE(s.wait_for("\n$\n")) << s.screen();
    }
};

TEST(PingalCommandLine, HelpAndVersionAnswerFirst)
{
    auto help = e2e::run_command({PINGAL, "HALF", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: pingal [HOUR|HALF] [PITCH]", 0), 0u) << help.out;
    auto version = e2e::run_command({PINGAL, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("pingal ", 0), 0u) << version.out;
}

TEST_F(PingalE2E, UsageTextThenShellAndTheBoxGivesTheScreenBack)
{
    e2e::TmuxSession s(pingal_in(dir));
    start(s);
    // The usage text from the top of a cleared screen, the shell below it.
    std::vector<std::string> rows;
    std::istringstream lines(s.screen());
    for (std::string row; std::getline(lines, row);)
        rows.push_back(row);
    ASSERT_GE(rows.size(), 14u);
    EXPECT_EQ(rows[2], std::string(10, ' ') + USAGE_LINE);
    EXPECT_EQ(rows[10], "   To unload Pingal from memory, enter \"X\" for a new alarm time.");
    EXPECT_EQ(rows[13], "$");
    s.type("echo under the box; ls\n");
    ASSERT_TRUE(s.wait_for("ALARM.DAT  PINGAL.DAT")) << s.screen();
    ASSERT_TRUE(s.wait_for("PINGAL.DAT\n$\n")) << s.screen();
    const std::string before = s.screen(true);

    s.send_keys({"M-b"});
    ASSERT_TRUE(s.wait_for("New alarm time: ")) << s.screen();
    EXPECT_TRUE(s.wait_for("Pingal (tm)"));
    s.type("11:59pm");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for("Event:")) << s.screen();
    s.type("Call the dentist about the crown"); // more keys than the BIOS buffer holds
    s.send_keys({"Enter"});
    // Without employee initials there is no tag to ask for.
    ASSERT_TRUE(s.wait_for("Alarm set")) << s.screen();
    ASSERT_TRUE(s.wait_gone("Pingal (tm)")) << s.screen();
    EXPECT_EQ(s.screen(true), before);

    auto bytes = file_bytes(dir.file("ALARM.DAT"));
    ASSERT_EQ(bytes.size(), RECORD_SIZE);
    EXPECT_EQ(word_at(bytes, 0), today_stamp());
    EXPECT_EQ(slot_time(bytes, 1), 2359);
    EXPECT_EQ(slot_event(bytes, 1), "Call the dentist about the crown");
    EXPECT_EQ(slot_time(bytes, 2), 2401);

    // The session's end is PINGAL's, with the shell's exit code.
    s.type("exit 7\n");
    EXPECT_TRUE(s.wait_for("EXIT=7")) << s.screen();
}

TEST_F(PingalE2E, AnAlarmRingsOverTheShellAndEscDeletesIt)
{
    e2e::TmuxSession s(pingal_in(dir));
    start(s);
    const std::string before = s.screen(true);
    s.send_keys({"M-b"});
    ASSERT_TRUE(s.wait_for("New alarm time: ")) << s.screen();
    int hhmm = 0;
    s.type(typed_time_now(hhmm));
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for("Event:")) << s.screen();
    s.type("Stand-up meeting");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for("ALARM")) << s.screen();
    ASSERT_TRUE(s.wait_for("Stand-up meeting")) << s.screen();
    EXPECT_TRUE(s.wait_for("ESC = delete")) << s.screen();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_gone("Pingal (tm)")) << s.screen();
    EXPECT_EQ(s.screen(true), before);
    auto bytes = file_bytes(dir.file("ALARM.DAT"));
    ASSERT_EQ(bytes.size(), RECORD_SIZE);
    EXPECT_EQ(slot_time(bytes, 1), 2401) << "rang at " << hhmm;
}

TEST_F(PingalE2E, SecondCopyRefusedUntilUnloadedThenInstallsAgain)
{
    e2e::TmuxSession s(pingal_in(dir));
    start(s);
    s.type(PINGAL + " hour; echo RC=$?\n");
    ASSERT_TRUE(s.wait_for("RC=1")) << s.screen();
    EXPECT_TRUE(s.wait_for("Pingal can't be loaded a second time\nRC=1")) << s.screen();

    // X as the time, and Y: unloaded; the session goes on as a plain relay.
    s.send_keys({"M-b"});
    ASSERT_TRUE(s.wait_for("New alarm time: ")) << s.screen();
    s.type("X");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for("remove Pingal from memory")) << s.screen();
    s.type("Y");
    ASSERT_TRUE(s.wait_gone("Pingal (tm)")) << s.screen();

    s.type("clear; " + PINGAL + " -- sh; echo RC2=$?\n");
    ASSERT_TRUE(s.wait_for(USAGE_LINE)) << s.screen();
    ASSERT_TRUE(s.wait_for("\n$\n")) << s.screen();
    s.send_keys({"M-b"});
    ASSERT_TRUE(s.wait_for("New alarm time: ")) << s.screen();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_gone("Pingal (tm)")) << s.screen();
    s.type("exit 3\n");
    EXPECT_TRUE(s.wait_for("RC2=3")) << s.screen();
}

// Any of the user's shared segments with that segment number, as another
// program finds the block from PINGAL.DAT alone.
std::optional<pc::resident::SharedSegment> find_segment(uint16_t segment)
{
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "-%04X", unsigned(segment));
    std::string prefix = "qc-" + std::to_string(getuid()) + "-";
    for (const auto& e : std::filesystem::directory_iterator("/dev/shm")) {
        std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.ends_with(suffix))
            return pc::resident::SharedSegment::open("/" + name);
    }
    return std::nullopt;
}

std::string pstring_at(std::span<const uint8_t> b, std::size_t at)
{
    return std::string(b.begin() + long(at) + 1, b.begin() + long(at) + 1 + b[at]);
}

TEST_F(PingalE2E, AMirrorRegisteredInTheSharedBlockGetsTheTable)
{
    e2e::TmuxSession s(pingal_in(dir));
    start(s);
    auto dat = file_bytes(dir.file("PINGAL.DAT"));
    ASSERT_EQ(dat.size(), 4u);
    auto block_seg = uint16_t(dat[0] | (dat[1] << 8));
    std::size_t block_off = std::size_t(dat[2] | (dat[3] << 8));
    auto block = find_segment(block_seg);
    ASSERT_TRUE(block) << "no shared segment " << block_seg;
    auto b = block->bytes();
    ASSERT_GE(b.size(), block_off + BLOCK_SIZE);
    EXPECT_EQ(pstring_at(b, block_off + AT_IDENT), "PINGAL");

    // Our mirror, registered by writing its address into the block.
    constexpr uint16_t MIRROR_SEG = 0x0FF0;
    auto mirror = pc::resident::SharedSegment::create(
        pc::resident::segment_name(long(getpid()), MIRROR_SEG), BLOCK_SIZE);
    b[block_off + 0] = uint8_t(MIRROR_SEG & 0xFF);
    b[block_off + 1] = uint8_t(MIRROR_SEG >> 8);
    b[block_off + 2] = 0;
    b[block_off + 3] = 0;

    s.send_keys({"M-b"});
    ASSERT_TRUE(s.wait_for("New alarm time: ")) << s.screen();
    s.type("11:58pm");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for("Event:")) << s.screen();
    s.type("Mirror check");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for("Alarm set")) << s.screen();
    ASSERT_TRUE(s.wait_gone("Pingal (tm)")) << s.screen();

    auto m = mirror.bytes();
    EXPECT_EQ(pstring_at(m, AT_IDENT), "PINGAL");
    EXPECT_EQ(pstring_at(m, AT_TABLE + AT_EVENTS), "Mirror check");
    EXPECT_EQ(word_at({m.begin(), m.end()}, AT_TABLE + AT_TIMES), 2358);
    // The block itself holds the table too.
    EXPECT_EQ(pstring_at(b, block_off + AT_TABLE + AT_EVENTS), "Mirror check");
}

TEST_F(PingalE2E, WithoutATerminalToHostItSaysWhyAndExitsOne)
{
    e2e::TmuxSession s(pingal_in(dir, "</dev/null"));
    ASSERT_TRUE(s.wait_for("EXIT=1")) << s.screen();
    EXPECT_TRUE(s.wait_for("pingal: standard input and output must be a terminal")) << s.screen();
}

} // namespace
