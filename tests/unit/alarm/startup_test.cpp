// PINGAL's start-up: the command line, the usage text, the files it reads
// and writes, what it installs with the manager, and the installations it
// refuses without leaving anything behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "alarm/resident/local_memory.h"
#include "alarm/resident/plain_platform.h"
#include "alarm/startup.h"
#include "console/console.h"
#include "console/field_entry.h"
#include "platform/host/headless.h"
#include "platform/runtime.h"
#include "scratch_dir.h"

namespace {

using namespace pingal;
using resident::FarAddress;

// Reads a whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> file_bytes(const std::string& name)
{
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Creates or truncates the file, then writes the bytes exactly.
void put_file(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Keeps plain lines, the usage text and errors apart, so tests can tell which channel start-up
// used; a later usage call replaces the earlier one.
struct RecordingOutput : StartupOutput {
    void line(std::string_view text) override { lines.emplace_back(text); }
    void usage(const std::vector<UsageLine>& l) override { usage_lines = l; }
    void error(std::string_view text) override { errors.emplace_back(text); }
    std::vector<std::string> lines;
    std::vector<UsageLine> usage_lines;
    std::vector<std::string> errors;
};

// One PINGAL on the shared PC: its platform, manager and state.
struct Program {
    // The platform hooks read these fields on each call, so a test may change them after
    // construction; kept_with stays -1 unless start-up asked to stay resident.
    bool keep_succeeds = true;
    int kept_with = -1;
    uint16_t busy = 0;
    // Declared after the fields its hooks read and before manager and ctx, which are built from
    // platform and state in this order.
    resident::PlainPlatform platform;
    resident::Manager manager;
    PingalState state;
    ProcedureContext ctx;
    RecordingOutput out;

    Program(resident::InterruptTable& ints, resident::FarBytes& far, console::Console& con,
            console::FieldEntry& fields, FarMemory& mirror, uint16_t seg)
        : platform(seg, {0x0100, seg}, hooks()),
          manager(ints, far, platform),
          ctx{state, con, fields, manager, mirror}
    {
    }

    resident::PlainPlatformHooks hooks()
    {
        resident::PlainPlatformHooks h;
        // busy is reported as the services in use; the tick test sets VIDEO to hold a ring request
        // pending.
        h.busy_services = [this] { return busy; };
        // Records the exit code; on refusal, the reason written to why is what start-up passes to
        // error.
        h.keep_resident = [this](int code, std::string& why) {
            kept_with = code;
            if (!keep_succeeds)
                why = "no pseudo-terminal";
            return keep_succeeds;
        };
        return h;
    }

    // The far address puts the block one segment past the code: with the program at 0x2000 the
    // block lands at segment 0x2001, as the first-installation test checks.
    StartupResult start(std::string_view tail = "")
    {
        return start_pingal(manager, ctx, tail, {0x0000, uint16_t(platform.code_segment() + 1)},
                            out);
    }
};

// One PC is shared by every Program in a test (interrupt table, far memory, console and files), so
// a second installation can see the first.
struct StartupRig : ::testing::Test {
    test_support::ScratchDir dir;
    pc::HeadlessHost host;
    pc::FakeClock clock{pc::LocalTime{2026, 12, 12, 6, 14, 30, 10, 0}};
    pc::Machine m{host, clock};
    console::Console con{m};
    console::FieldEntry fields{con};
    resident::InterruptTable ints;
    resident::LocalFarBytes far;
    RecordingFarMemory mirror;
    std::array<FarAddress, 256> system_vectors{};

    // The vectors are recorded after the system handlers are placed, so vectors_as_before tells
    // whether a refused or undone installation left any vector changed.
    StartupRig()
    {
        host.set_clock(&clock);
        install_bios();
        for (int n = 0; n < 256; ++n)
            system_vectors[std::size_t(n)] = ints.vector(uint8_t(n));
    }
    // The system's handlers: the timer raises the user tick, the rest return.
    void install_bios()
    {
        // Each vector gets its own handler address, 16 bytes apart, so any change of a vector is
        // visible; vector 0x08 raises 0x1C, the interrupt PINGAL's tick hook takes.
        for (int n = 0; n < 256; ++n) {
            FarAddress at{uint16_t(0x1000 + n * 16), 0xF000};
            if (n == 0x08)
                ints.place(at, [this](pc::Regs&) {
                    pc::Regs r;
                    ints.raise(0x1C, r);
                });
            else
                ints.place(at, [](pc::Regs&) {});
            ints.set_vector(uint8_t(n), at);
        }
    }
    // Every Program shares the rig's parts; seg sets where its code, and so its block, lie.
    std::unique_ptr<Program> program(uint16_t seg)
    {
        return std::make_unique<Program>(ints, far, con, fields, mirror, seg);
    }
    bool vectors_as_before() const
    {
        for (int n = 0; n < 256; ++n)
            if (ints.vector(uint8_t(n)) != system_vectors[std::size_t(n)])
                return false;
        return true;
    }
};

// This is the day stamp the fixed clock yields; a table stamped otherwise belongs to another day.
constexpr int16_t TODAY = 24453; // 12 December 2026

TEST(CommandLine, ChimeWordAndPitch)
{
    struct Case {
        const char* tail;
        bool hourly, half;
        uint16_t pitch;
    } cases[] = {
        {"", false, false, 3000},
        {"HOUR", true, false, 3000},
        {"half", true, true, 3000},
        {"Half 880", true, true, 880},
        {"hour 7", true, false, 3000},    // one character: ignored
        {"HALF x1", true, true, 0},       // no number: silence
        {"hourly 440", false, false, 440}, // only the whole word counts
        {"  \tHOUR\x01$1F4", true, false, 500}, // blanks and control characters part words
        {"880", false, false, 3000},
    };
    // A one-character number is ignored, a second word that is not a number sets silence, and a
    // chime word counts only whole; '$' reads hex, so 1F4 gives 500; the pitch comes only from a
    // later word, so 880 alone keeps 3000 while "hourly 440" gives 440.
    for (const auto& c : cases) {
        PingalState s;
        apply_command_line(s, c.tail);
        EXPECT_EQ(s.hourly_chime, c.hourly) << c.tail;
        EXPECT_EQ(s.half_hourly_chime, c.half) << c.tail;
        EXPECT_EQ(s.beep_frequency, c.pitch) << c.tail;
    }
}

TEST(CommandLine, WordsBeforeDoubleDashAreOursTheRestIsTheCommand)
{
    // Everything after -- goes to the hosted command untouched, even --help.
    std::vector<std::string> words = {"half", "880", "--", "sh", "-c", "--help"};
    std::vector<char*> args;
    for (auto& w : words)
        args.push_back(w.data());
    EXPECT_EQ(command_tail(args), "half 880");
    EXPECT_EQ(hosted_command(args), (std::vector<std::string>{"sh", "-c", "--help"}));

    // Without --, every word is PINGAL's and no command is hosted.
    std::vector<std::string> plain = {"HOUR"};
    std::vector<char*> plain_args = {plain[0].data()};
    EXPECT_EQ(command_tail(plain_args), "HOUR");
    EXPECT_TRUE(hosted_command(plain_args).empty());
}

TEST(UsageText, LinesAsShown)
{
    auto lines = usage_text();
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0].text, " ");
    EXPECT_EQ(lines[2].text,
              "          Press ALT-B to examine today's alarm que or to set a new alarm");
    EXPECT_TRUE(lines[2].high);
    EXPECT_EQ(lines[3].text,
              "   For recurring (half-)hourly chimes, install \"pingal half\" or \"pingal hour\"");
    EXPECT_EQ(lines[3].text.size(), 77u);
    EXPECT_EQ(lines[6].text,
              "   Pingal will hold up to 20 alarms for the current day. To set alarms for fu-");
    EXPECT_EQ(lines[7].text, "ture days, you need the complete scheduling power of Quillon.");
    EXPECT_EQ(lines[10].text, "   To unload Pingal from memory, enter \"X\" for a new alarm time.");
    for (std::size_t i : {1u, 4u, 5u, 9u, 11u, 12u})
        EXPECT_EQ(lines[i].text, "") << i;
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].high, i == 2) << i;
}

TEST_F(StartupRig, FirstInstallationCreatesTheFilesAndInstallsEverything)
{
    auto p = program(0x2000);
    // A first start returns code 0 and stays resident, keeping with exit code 0 and showing the
    // usage text but no other line.
    StartupResult r = p->start("half 880");
    EXPECT_EQ(r, (StartupResult{0, true}));
    EXPECT_EQ(p->kept_with, 0);
    EXPECT_TRUE(p->out.lines.empty());
    EXPECT_EQ(p->out.usage_lines, usage_text());

    const PingalState& s = p->state;
    EXPECT_TRUE(s.half_hourly_chime);
    EXPECT_EQ(s.beep_frequency, 880);
    EXPECT_EQ(s.tag_label, "Employee");
    EXPECT_EQ(s.today_stamp, TODAY);
    EXPECT_EQ(s.last_check, 1429);
    EXPECT_EQ(s.home_dir, std::filesystem::current_path().string());

    // ALARM.DAT: an empty table stamped today.
    AlarmRecord expected;
    clear_alarms(expected);
    expected.date_stamp = TODAY;
    // ALARM.DAT is exactly one record long.
    auto bytes = file_bytes("ALARM.DAT");
    ASSERT_EQ(bytes.size(), RECORD_SIZE);
    EXPECT_EQ(decode_record(bytes), expected);
    // PINGAL.DAT: the block's segment, then its offset.
    EXPECT_EQ(file_bytes("PINGAL.DAT"), (std::vector<uint8_t>{0x01, 0x20, 0x00, 0x00}));
    EXPECT_EQ(s.block.identification, "PINGAL");
    // With the program at 0x2000, the block sits one segment above, matching the bytes of
    // PINGAL.DAT.
    EXPECT_EQ(s.block.block_segment, 0x2001);

    resident::Manager& mgr = p->manager;
    EXPECT_TRUE(mgr.module_installed("PINGAL"));
    EXPECT_TRUE(mgr.requests_enabled());
    EXPECT_EQ(mgr.hot_key_shift(0x30), 0x08);
    EXPECT_NE(mgr.hot_key(0x30), 0);
    // The tick hook takes interrupt 0x1C, which the rig's timer handler raises.
    EXPECT_TRUE(mgr.hooks().slot(TICK_HOOK_SLOT).used);
    EXPECT_EQ(mgr.hooks().slot(TICK_HOOK_SLOT).interrupt, 0x1C);
    EXPECT_NE(s.ring_handle, 0);
}

TEST_F(StartupRig, AlarmsOfAnotherDayAreDroppedInMemoryOnly)
{
    AlarmRecord old;
    clear_alarms(old);
    old.date_stamp = TODAY - 1;
    insert_alarm(old, 1, 900, "Yesterday's meeting", "JB");
    auto encoded = encode_record(old);
    std::vector<uint8_t> before(encoded.begin(), encoded.end());
    // The old record is written as it stands, so the file can be compared byte for byte
    // afterwards.
    put_file("ALARM.DAT", before);

    auto p = program(0x2000);
    ASSERT_TRUE(p->start().resident);
    EXPECT_EQ(listed_count(p->state.table()), 0);
    // The table is emptied in memory only; the file keeps the previous day's bytes.
    EXPECT_EQ(file_bytes("ALARM.DAT"), before);
}

TEST_F(StartupRig, TodaysPastAlarmIsAskedForAtTheFirstTick)
{
    AlarmRecord today;
    clear_alarms(today);
    today.date_stamp = TODAY;
    insert_alarm(today, 1, 1400, "Call the dentist", "");
    auto encoded = encode_record(today);
    put_file("ALARM.DAT", {encoded.begin(), encoded.end()});

    auto p = program(0x2000);
    ASSERT_TRUE(p->start().resident);
    EXPECT_EQ(p->state.table().slot(1).event, "Call the dentist");
    // A busy screen keeps the request waiting, so that it can be seen.
    p->busy = resident::busy::VIDEO;
    // One timer tick is enough to mark the past alarm due and queue its ring request.
    p->manager.on_timer_tick();
    EXPECT_TRUE(p->state.alarm_due);
    EXPECT_TRUE(p->manager.pending(p->state.ring_handle));
}

TEST_F(StartupRig, SettingsGiveTheAbbreviations)
{
    // A 947-byte settings file holding the count 2 at offset 867, followed by J and B, gives "JB"
    // as the first abbreviation.
    std::vector<uint8_t> settings(947);
    settings[867] = 2;
    settings[868] = 'J';
    settings[869] = 'B';
    put_file("Q-V-RATE.DAT", settings);
    auto p = program(0x2000);
    ASSERT_TRUE(p->start().resident);
    EXPECT_EQ(p->state.employee_abbreviations[0], "JB");
}

TEST_F(StartupRig, ShortSettingsEndWithTheRunTimeErrorAfterTheUsageText)
{
    // 100 bytes is too short for the settings read, which ends start-up with a DISK_READ run-time
    // error.
    put_file("Q-V-RATE.DAT", std::vector<uint8_t>(100));
    auto p = program(0x2000);
    try {
        p->start();
        FAIL() << "no run-time error";
    } catch (const pc::RuntimeError& e) {
        EXPECT_EQ(e.code(), pc::err::DISK_READ);
    }
    EXPECT_FALSE(p->out.usage_lines.empty());
    // Running the exit chain must undo the installation: the module is gone and every vector is
    // back.
    p->platform.run_exit_chain();
    EXPECT_FALSE(p->manager.module_installed("PINGAL"));
    EXPECT_TRUE(vectors_as_before());
}

TEST_F(StartupRig, SecondInstallationIsRefusedAndLeavesTheFirstInPlace)
{
    auto first = program(0x2000);
    ASSERT_TRUE(first->start().resident);
    auto pingal_dat = file_bytes("PINGAL.DAT");
    auto resident_vector = ints.vector(0x1C);

    auto second = program(0x3000);
    // The second start is refused with code 1, a message line and no usage text, and keep_resident
    // is never called.
    EXPECT_EQ(second->start("hour"), (StartupResult{1, false}));
    EXPECT_EQ(second->out.lines, (std::vector<std::string>{"Pingal can't be loaded a second time"}));
    EXPECT_TRUE(second->out.usage_lines.empty());
    EXPECT_EQ(second->kept_with, -1);
    // The refused program's exit chain must not touch the first installation's vector or
    // PINGAL.DAT.
    second->platform.run_exit_chain();
    second.reset();

    EXPECT_EQ(file_bytes("PINGAL.DAT"), pingal_dat);
    EXPECT_EQ(ints.vector(0x1C), resident_vector);
    EXPECT_TRUE(first->manager.module_installed("PINGAL"));

    // Once the first has unloaded, PINGAL installs again.
    ASSERT_TRUE(first->manager.unload_program());
    auto third = program(0x3000);
    EXPECT_EQ(third->start(), (StartupResult{0, true}));
    EXPECT_TRUE(third->manager.module_installed("PINGAL"));
}

TEST_F(StartupRig, StayingResidentRefusedIsReportedAndUndone)
{
    auto p = program(0x2000);
    p->keep_succeeds = false;
    // When staying resident is refused, start returns code 1 and passes the hook's reason to
    // error.
    EXPECT_EQ(p->start(), (StartupResult{1, false}));
    EXPECT_EQ(p->out.errors, (std::vector<std::string>{"no pseudo-terminal"}));
    p->platform.run_exit_chain();
    EXPECT_FALSE(p->manager.module_installed("PINGAL"));
    EXPECT_TRUE(vectors_as_before());
}

} // namespace
