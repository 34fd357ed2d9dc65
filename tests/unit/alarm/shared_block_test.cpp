// The shared block is the alarm table: what another program writes there
// rings and is saved, and PINGAL's own changes are made to the block as it
// stands, so that nothing another program put there is thrown away. A
// failed save leaves the table as it is and the procedure goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>

#include "alarm/alarm_box.h"
#include "alarm/linux_platform.h"
#include "alarm/popup.h"
#include "platform/resident/shared_segment.h"
#include "unit/alarm/pingal_fixture.h"

namespace {

using namespace pingal;
using pc::resident::SharedSegment;
using test_support::PingalFixture;

constexpr uint16_t BLOCK_SEGMENT = 0x0FE1;
constexpr std::size_t AT_TABLE = 17;

struct SharedBlockTable : PingalFixture {
    std::string name = pc::resident::segment_name(long(getpid()), BLOCK_SEGMENT);
    linux_host::SegmentMemory mem{{}};
    linux_host::SegmentLink link{[this] { return mem.own(BLOCK_SEGMENT); }, name};
    std::optional<SharedSegment> other; // another program's view of the block

    SharedBlockTable()
    {
        mem.create(BLOCK_SEGMENT, BLOCK_SIZE);
        other = SharedSegment::open(name);
        ctx.link = &link;
        publish_table(ctx);
    }

    AlarmRecord block_table() const { return decode_block(other->bytes()).table; }

    // What another program does: the table's bytes written in the block.
    void other_adds(int16_t time, const std::string& event)
    {
        AlarmRecord r = block_table();
        insert_alarm(r, *find_insert_slot(r, time), time, event, "");
        auto bytes = encode_record(r);
        std::copy(bytes.begin(), bytes.end(), other->bytes().begin() + AT_TABLE);
    }

    // Runs once, the first time a screen shows text at a row and column.
    void when_shown(const std::string& text, int row, int col, std::function<void()> act)
    {
        host.on_present = [this, text, row, col, act, done = false]() mutable {
            if (!done && text_at(row, col, text.size()) == text) {
                done = true;
                act();
            }
        };
    }
};

TEST_F(SharedBlockTable, AnAlarmAnotherProgramPutsThereIsSavedAndRings)
{
    set_time(10, 0);
    other_adds(1000, "From the scheduler");
    watch_block(ctx); // the next tick
    ASSERT_EQ(read_alarm_file()->slot(1).event, "From the scheduler");
    EXPECT_EQ(read_alarm_file()->date_stamp, s.today_stamp);
    EXPECT_EQ(block_table().date_stamp, s.today_stamp);
    EXPECT_TRUE(ring_due(s, s.clock_now));

    host.type_text("\x1b");
    alarm_procedure(ctx);
    EXPECT_TRUE(host.was_shown("From the scheduler", 11, 29));
    EXPECT_TRUE(block_table().slot(1).empty());
    EXPECT_TRUE(read_alarm_file()->slot(1).empty());
}

TEST_F(SharedBlockTable, EscDeletesOnlyWhatTheBoxListed)
{
    set_time(10, 5);
    other_adds(1000, "Dentist");
    watch_block(ctx);
    // While the box is up, two more arrive: one already due, one later.
    when_shown("Dentist", 11, 29, [this] {
        other_adds(1005, "Late news");
        other_adds(1200, "Lunch");
    });
    host.type_text("\x1b");
    alarm_procedure(ctx);
    for (const AlarmRecord& r : {block_table(), *read_alarm_file()}) {
        EXPECT_EQ(r.slot(1).event, "Late news");
        EXPECT_EQ(r.slot(2).event, "Lunch");
        EXPECT_TRUE(r.slot(3).empty());
    }
}

TEST_F(SharedBlockTable, ThePopupsNewAlarmAndOmitKeepTheBlocksChanges)
{
    set_time(10, 0);
    when_shown("Event:", 12, 18, [this] { other_adds(1030, "Other"); });
    host.type_text("11:00\rMine\r");
    popup_procedure(ctx);
    EXPECT_EQ(block_table().slot(1).event, "Other");
    EXPECT_EQ(block_table().slot(2).event, "Mine");
    EXPECT_EQ(read_alarm_file()->slot(2).event, "Mine");

    // B is "Mine"; while its question is up another alarm moves it to C.
    when_shown("Omit", 14, 12, [this] { other_adds(1015, "Earlier"); });
    host.type_text("BY\x1b");
    popup_procedure(ctx);
    AlarmRecord r = block_table();
    EXPECT_EQ(r.slot(1).event, "Earlier");
    EXPECT_EQ(r.slot(2).event, "Other");
    EXPECT_TRUE(r.slot(3).empty());
    EXPECT_EQ(*read_alarm_file(), r);
}

TEST_F(SharedBlockTable, AChangeWaitsWhileAnotherProgramOfOursHoldsTheBlock)
{
    std::atomic<bool> done{false};
    std::thread pingal;
    {
        pc::resident::SegmentLock command_line(name);
        pingal = std::thread([&] {
            change_table(ctx, [](AlarmRecord& r) { insert_alarm(r, 1, 1100, "Mine", ""); });
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(done);
        other_adds(1000, "Theirs"); // under the lock, as --add writes
    }
    pingal.join();
    EXPECT_EQ(block_table().slot(1).event, "Mine");
    EXPECT_EQ(block_table().slot(2).event, "Theirs");
}

// Writes past a few bytes fail, as on a full disk.
struct FileSizeLimit {
    rlimit old{};
    void (*old_handler)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = old;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, old_handler);
    }
};

TEST_F(SharedBlockTable, AFailedSaveKeepsTheTableAndGoesOn)
{
    set_time(10, 0);
    {
        FileSizeLimit full(16);
        host.type_text("11:00\rKept in memory\r");
        popup_procedure(ctx); // returns: the resident program does not end
    }
    EXPECT_TRUE(host.was_shown("Alarm set", 13, 35));
    EXPECT_TRUE(host.was_shown("ALARM.DAT could not be written", 14, 25));
    EXPECT_EQ(s.table().slot(1).event, "Kept in memory");
    EXPECT_EQ(block_table().slot(1).event, "Kept in memory");

    // The next change saves it all.
    host.type_text("11:30\rSecond\r");
    popup_procedure(ctx);
    EXPECT_EQ(read_alarm_file()->slot(1).event, "Kept in memory");
    EXPECT_EQ(read_alarm_file()->slot(2).event, "Second");
}

} // namespace
