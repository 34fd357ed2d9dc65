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

// hours x 100 + minutes as the box shows it: "2:05P".
std::string format_now(int hhmm)
{
    int h = hhmm / 100, h12 = h % 12 == 0 ? 12 : h % 12;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d%c", h12, hhmm % 100, h < 12 ? 'A' : 'P');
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
    EXPECT_EQ(help.out.rfind("Usage: pingal [--notify CMD] [HOUR|HALF] [PITCH]", 0), 0u) << help.out;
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

// Refused before anything is written: no ALARM.DAT, no PINGAL.DAT, no
// escape sequences, and the usage exit code.
TEST_F(PingalE2E, WithoutATerminalItRefusesFirst)
{
    auto r = e2e::run_command({"sh", "-c", "cd " + dir.path() + " && exec " + PINGAL + " hour"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "pingal: standard input and output must be a terminal\n");

    e2e::TmuxSession s("cd " + dir.path() + " && " + PINGAL + " >out.txt; echo EXIT=$?; sleep 60");
    ASSERT_TRUE(s.wait_for("EXIT=2")) << s.screen();
    EXPECT_TRUE(file_bytes(dir.file("out.txt")).empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("ALARM.DAT")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("PINGAL.DAT")));
}

// The block PINGAL.DAT names, as another program maps it.
struct BlockView {
    std::optional<pc::resident::SharedSegment> segment;
    std::size_t offset = 0;
    std::span<uint8_t> table() { return segment->bytes().subspan(offset + AT_TABLE, RECORD_SIZE); }
};

BlockView block_of(const ScratchDir& dir)
{
    auto dat = file_bytes(dir.file("PINGAL.DAT"));
    BlockView v;
    if (dat.size() != 4)
        return v;
    v.segment = find_segment(uint16_t(dat[0] | (dat[1] << 8)));
    v.offset = std::size_t(dat[2] | (dat[3] << 8));
    return v;
}

void put_slot(std::span<uint8_t> table, int slot, int time, const std::string& event)
{
    std::size_t at = AT_TIMES + std::size_t(slot - 1) * 2;
    table[at] = uint8_t(time & 0xFF);
    table[at + 1] = uint8_t(time >> 8);
    std::size_t ev = AT_EVENTS + std::size_t(slot - 1) * EVENT_SIZE;
    table[ev] = uint8_t(event.size());
    std::copy(event.begin(), event.end(), table.begin() + long(ev) + 1);
}

// Polls a file until it holds what is wanted.
template <typename Pred>
bool wait_file(const std::string& name, Pred ok, int timeout_ms = 5000)
{
    for (int waited = 0; waited < timeout_ms; waited += 50) {
        if (ok(file_bytes(name)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST_F(PingalE2E, AnAlarmAnotherProgramPutsInTheSharedBlockRingsAndIsSaved)
{
    e2e::TmuxSession s(pingal_in(dir));
    start(s);
    BlockView block = block_of(dir);
    ASSERT_TRUE(block.segment) << "no shared block";
    int hhmm = 0;
    typed_time_now(hhmm);
    put_slot(block.table(), 1, hhmm, "Put there by the scheduler");

    // Saved with the table at the next tick, and rung.
    EXPECT_TRUE(wait_file(dir.file("ALARM.DAT"), [](const std::vector<uint8_t>& b) {
        return b.size() == RECORD_SIZE && slot_event(b, 1) == "Put there by the scheduler";
    }));
    ASSERT_TRUE(s.wait_for("Put there by the scheduler")) << s.screen();
    EXPECT_TRUE(s.wait_for("ESC = delete")) << s.screen();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_gone("Pingal (tm)")) << s.screen();
    EXPECT_TRUE(wait_file(dir.file("ALARM.DAT"), [](const std::vector<uint8_t>& b) {
        return b.size() == RECORD_SIZE && slot_time(b, 1) == 2401;
    }));
    EXPECT_EQ(word_at({block.table().begin(), block.table().end()}, AT_TIMES), 2401);
}

// ALARM.DAT turned into a link to /dev/zero under a running PINGAL: the
// save cannot be made, and PINGAL keeps the alarm and goes on.
TEST_F(PingalE2E, AnAlarmFileThatCannotBeSavedLeavesTheTableInMemory)
{
    // A memory cap makes an endless read fail fast rather than fill the
    // machine; AddressSanitizer reserves more than any cap allows.
#if defined(__SANITIZE_ADDRESS__)
    const std::string cap;
#else
    const std::string cap = "ulimit -v 2000000; ";
#endif
    e2e::TmuxSession s(cap + pingal_in(dir));
    start(s);
    std::filesystem::remove(dir.file("ALARM.DAT"));
    std::filesystem::create_symlink("/dev/zero", dir.file("ALARM.DAT"));

    s.send_keys({"M-b"});
    ASSERT_TRUE(s.wait_for("New alarm time: ")) << s.screen();
    s.type("11:58pm");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for("Event:")) << s.screen();
    s.type("Kept in memory");
    s.send_keys({"Enter"});
    ASSERT_TRUE(s.wait_for("Alarm set")) << s.screen();
    ASSERT_TRUE(s.wait_gone("Pingal (tm)")) << s.screen();

    // Still resident, with the alarm.
    s.send_keys({"M-b"});
    ASSERT_TRUE(s.wait_for("To omit an alarm")) << s.screen();
    EXPECT_TRUE(s.wait_for("Kept in memory")) << s.screen();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_gone("Pingal (tm)")) << s.screen();
    s.type("exit 4\n");
    EXPECT_TRUE(s.wait_for("EXIT=4")) << s.screen();
}

std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string text_file(const std::string& name)
{
    auto b = file_bytes(name);
    return {b.begin(), b.end()};
}

// From the hosted shell: --add reaches the resident table (Alt-B lists it,
// ALARM.DAT gets it), --list --json shows it, --remove takes it away; an
// alarm added for now rings in the box, as a desktop notification in the
// outer terminal's stream (only then), and through the user's command,
// which gets the event text exactly and runs none of it.
TEST_F(PingalE2E, CommandsWorkOnTheResidentTableAndAnAlarmReachesTheUserEverywhere)
{
    if (e2e::run_command({"jq", "--version"}).status != 0)
        GTEST_SKIP() << "jq is needed to check the JSON (scripts/deps.sh installs it)";
    const std::string note = dir.file("note.sh");
    std::ofstream(note) << "#!/bin/sh\nprintf '%s' \"$PINGAL_EVENT\" > '" << dir.file("event.txt")
                        << "'\necho NOTIFY-LEAK\necho NOTIFY-LEAK >&2\n";
    std::filesystem::permissions(note, std::filesystem::perms::owner_all);
    e2e::TmuxSession s(pingal_in(dir, "--notify " + note + " -- sh"));
    start(s);
    const std::string stream = dir.file("stream");
    s.pipe_output(stream);

    s.type(PINGAL + " --add 11:59pm 'Later one'; echo ADD=$?\n");
    ASSERT_TRUE(s.wait_for("ADD=0")) << s.screen();
    EXPECT_TRUE(s.wait_for("Alarm set:  A   11:59P  Later one")) << s.screen();
    EXPECT_TRUE(wait_file(dir.file("ALARM.DAT"), [](const std::vector<uint8_t>& b) {
        return b.size() == RECORD_SIZE && slot_event(b, 1) == "Later one";
    }));
    s.send_keys({"M-b"});
    ASSERT_TRUE(s.wait_for("To omit an alarm")) << s.screen();
    EXPECT_TRUE(s.wait_for(" A   11:59P  Later one")) << s.screen();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_gone("Pingal (tm)")) << s.screen();

    s.type(PINGAL + " --list --json > list.json; echo LIST=$?\n");
    ASSERT_TRUE(s.wait_for("LIST=0")) << s.screen();
    auto json = e2e::run_command({"jq", "-r",
                                  ".source + \" \" + .alarms[0].letter + \" \" + .alarms[0].time"
                                  " + \" \" + .alarms[0].event",
                                  dir.file("list.json")});
    EXPECT_EQ(json.status, 0) << text_file(dir.file("list.json"));
    EXPECT_EQ(json.out, "resident A 23:59 Later one\n") << text_file(dir.file("list.json"));

    s.type(PINGAL + " --remove a; echo RM=$?\n");
    ASSERT_TRUE(s.wait_for("RM=0")) << s.screen();
    s.type(PINGAL + " --remove a; echo RM2=$?\n");
    ASSERT_TRUE(s.wait_for("pingal: there is no alarm A\nRM2=1")) << s.screen();
    s.send_keys({"M-b"});
    ASSERT_TRUE(s.wait_for("New alarm time: ")) << s.screen(); // the list is empty
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_gone("Pingal (tm)")) << s.screen();
    EXPECT_EQ(count_of(text_file(stream), "]777;"), 0u);

    int hhmm = 0;
    std::string now = typed_time_now(hhmm);
    const std::string event = "Say \"hi\" $(touch X)";
    s.type("clear; " + PINGAL + " --add " + now + " '" + event + "'\n");
    ASSERT_TRUE(s.wait_for("ESC = delete")) << s.screen();
    EXPECT_TRUE(s.wait_for(event)) << s.screen();
    EXPECT_TRUE(wait_file(dir.file("event.txt"),
                          [&](const std::vector<uint8_t>& b) { return b.size() == event.size(); }));
    EXPECT_EQ(text_file(dir.file("event.txt")), event);
    EXPECT_FALSE(std::filesystem::exists(dir.file("X")));
    EXPECT_EQ(s.screen().find("NOTIFY-LEAK"), std::string::npos) << s.screen();
    // Once each, in tmux's passthrough to the outer terminal.
    std::string out = text_file(stream);
    EXPECT_EQ(count_of(out, "\x1bPtmux;\x1b\x1b]777;notify;Pingal;"), 1u) << out;
    EXPECT_EQ(count_of(out, "\x1bPtmux;\x1b\x1b]9;"), 1u) << out;
    EXPECT_NE(out.find("]777;notify;Pingal;" + format_now(hhmm) + "  " + event + "\x07\x1b\\"),
              std::string::npos);
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_gone("Pingal (tm)")) << s.screen();
    EXPECT_EQ(count_of(text_file(stream), "]777;"), 1u);
}

// Without a resident PINGAL, --add creates ALARM.DAT with today's stamp,
// and a PINGAL started later rings the alarm.
TEST_F(PingalE2E, WithoutPingalAddWritesAlarmDatThatALaterPingalRings)
{
    auto in_dir = [&](const std::string& args) {
        return e2e::run_command({"sh", "-c", "cd " + dir.path() + " && " + PINGAL + " " + args});
    };
    auto usage = in_dir("--add 9:30");
    EXPECT_EQ(usage.status, 2) << usage.out;
    auto none = in_dir("--remove b");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "pingal: there is no alarm B\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("ALARM.DAT")));

    int hhmm = 0;
    std::string now = typed_time_now(hhmm);
    auto add = in_dir("--add " + now + " 'Written by cron'");
    ASSERT_EQ(add.status, 0) << add.out;
    auto bytes = file_bytes(dir.file("ALARM.DAT"));
    ASSERT_EQ(bytes.size(), RECORD_SIZE);
    EXPECT_EQ(word_at(bytes, 0), today_stamp());
    EXPECT_EQ(slot_time(bytes, 1), hhmm);
    EXPECT_EQ(slot_event(bytes, 1), "Written by cron");
    auto list = in_dir("--list");
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("Written by cron"), std::string::npos) << list.out;

    e2e::TmuxSession s(pingal_in(dir));
    ASSERT_TRUE(s.wait_for("ESC = delete")) << s.screen();
    EXPECT_TRUE(s.wait_for("Written by cron")) << s.screen();
    s.send_keys({"Escape"});
    ASSERT_TRUE(s.wait_gone("Pingal (tm)")) << s.screen();
}

} // namespace
