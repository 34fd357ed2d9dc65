// PINGAL's files in a scratch directory: ALARM.DAT read, created and saved
// (never created by a save), PINGAL.DAT, the abbreviations of Q-V-RATE.DAT,
// and the mirror copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "alarm/alarm_files.h"
#include "odd_files.h"
#include "scratch_dir.h"
#include "platform/runtime.h"

namespace {

using namespace pingal;
namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty vector, because
// the stream iterator then starts at its end.
std::vector<uint8_t> file_bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the bytes as the file's whole content. The default open mode truncates, so a longer old
// file does not leave bytes behind.
void put_file(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A record with one alarm, "Call the bank" at 1015 tagged "JB", in slot 1. The caller chooses the
// stamp so that a test can tell two records apart by byte 0.
AlarmRecord one_alarm(int16_t stamp)
{
    AlarmRecord r;
    clear_alarms(r);
    r.date_stamp = stamp;
    insert_alarm(r, 1, 1015, "Call the bank", "JB");
    return r;
}

struct AlarmFiles : ::testing::Test {
    test_support::ScratchDir dir;
};

// With no ALARM.DAT under either case of the name, saving reports failure and leaves the directory
// as it was.
TEST_F(AlarmFiles, SaveNeverCreatesTheFile)
{
    AlarmRecord r = one_alarm(100);
    EXPECT_FALSE(save_alarm_file(r, 200));
    EXPECT_FALSE(fs::exists("ALARM.DAT"));
    EXPECT_FALSE(fs::exists("alarm.dat"));
}

// The save writes today's stamp into the caller's record. It then overwrites only the first 1031
// bytes, which are one encoded record, and leaves the file's length as it was.
TEST_F(AlarmFiles, SaveStampsTodayAndKeepsWhatFollowsTheRecord)
{
    // The scheduler's file, in lower case, longer than one record.
    std::vector<uint8_t> old(1040, 0xEE);
    put_file("alarm.dat", old);

    AlarmRecord r = one_alarm(100);
    EXPECT_TRUE(save_alarm_file(r, 24453));
    EXPECT_EQ(r.date_stamp, 24453);

    auto bytes = file_bytes("alarm.dat");
    ASSERT_EQ(bytes.size(), 1040u);
    auto expect = encode_record(r);
    EXPECT_TRUE(std::equal(expect.begin(), expect.end(), bytes.begin()));
    // The stamp is a little-endian word: 24453 is 95 * 256 + 133, so byte 0 is 133 and byte 1 is
    // 95.
    EXPECT_EQ(bytes[0], 24453 & 0xFF);
    EXPECT_EQ(bytes[1], 24453 >> 8);
    // Byte 1031 is the first byte past the record and byte 1039 is the last byte of the file; both
    // keep their old 0xEE.
    EXPECT_EQ(bytes[1031], 0xEE);
    EXPECT_EQ(bytes[1039], 0xEE);
    // Written under the name it already had, not beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

// Root skips permission checks, so the file could be opened for writing and the test would prove
// nothing.
TEST_F(AlarmFiles, ReadOnlyFileIsNeitherReadNorWritten)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    auto bytes = encode_record(one_alarm(5));
    put_file("ALARM.DAT", {bytes.begin(), bytes.end()});
    fs::permissions("ALARM.DAT", fs::perms::owner_read);
    AlarmRecord r = one_alarm(7);
    EXPECT_FALSE(save_alarm_file(r, 9));
    EXPECT_EQ(read_alarm_file(), std::nullopt);
    // Byte 0 is still the low byte of the old stamp, 5, so the refused save wrote nothing.
    EXPECT_EQ(file_bytes("ALARM.DAT")[0], 5);
}

// A missing file reads as nullopt, not as an error. A created file reads back equal to the record,
// including a changed reserved byte.
TEST_F(AlarmFiles, ReadGivesTheRecordAndMissingGivesNothing)
{
    EXPECT_EQ(read_alarm_file(), std::nullopt);
    AlarmRecord r = one_alarm(24453);
    r.reserved[3] = 0x77;
    create_alarm_file(r);
    EXPECT_EQ(file_bytes("ALARM.DAT").size(), 1031u);
    EXPECT_EQ(read_alarm_file(), r);
}

// 1030 bytes is one byte short of a record. This is reported as a DISK_READ runtime error, not as
// a missing file.
TEST_F(AlarmFiles, ShortAlarmFileIsARuntimeError)
{
    put_file("ALARM.DAT", std::vector<uint8_t>(1030, 0));
    try {
        (void)read_alarm_file();
        FAIL() << "no error";
    } catch (const pc::RuntimeError& e) {
        EXPECT_EQ(e.code(), pc::err::DISK_READ);
    }
}

// PINGAL.DAT is four bytes: the segment word, then the offset word, each low byte first.
TEST_F(AlarmFiles, PingalDatHoldsSegmentThenOffset)
{
    write_pingal_dat(0x1F2E, 0x0104);
    EXPECT_EQ(file_bytes("PINGAL.DAT"), (std::vector<uint8_t>{0x2E, 0x1F, 0x04, 0x01}));
    auto back = read_pingal_dat();
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[0], 0x1F2E);
    EXPECT_EQ((*back)[1], 0x0104);
}

// Without Q-V-RATE.DAT every abbreviation is empty. Entry j (1 to 20) starts at byte 867 + 4 * (j
// - 1) with a length byte followed by up to three characters.
TEST_F(AlarmFiles, AbbreviationsComeFromTheSettingsRecord)
{
    EXPECT_EQ(read_employee_abbreviations(), Abbreviations{});

    std::vector<uint8_t> settings(995, 0);
    auto put_entry = [&](int j, const std::string& s) {
        // For example, entry 7 starts at 867 + 24 = 891, and entry 20 starts at 943.
        std::size_t at = 867 + 4 * std::size_t(j - 1);
        settings[at] = uint8_t(s.size());
        std::copy(s.begin(), s.end(), settings.begin() + long(at) + 1);
    };
    put_entry(1, "JB");
    put_entry(7, "KLM");
    put_entry(20, "Z");
    put_file("Q-V-RATE.DAT", settings);
    Abbreviations a = read_employee_abbreviations();
    EXPECT_EQ(a[0], "JB");
    EXPECT_EQ(a[6], "KLM");
    EXPECT_EQ(a[19], "Z");
    // Entries that were never written keep length 0 and read as empty text.
    EXPECT_EQ(a[1], "");
}

// 946 bytes ends one byte before the end of entry 20, which occupies bytes 943 to 946.
TEST_F(AlarmFiles, ShortSettingsFileIsARuntimeError)
{
    put_file("Q-V-RATE.DAT", std::vector<uint8_t>(946, 0));
    EXPECT_THROW(read_employee_abbreviations(), pc::RuntimeError);
}

// While the mirror segment and offset are still zero, nothing is copied. Once they are set, the
// whole encoded block goes out in a single far write to that address.
TEST(CopyToMirror, OnlyWhenAMirrorIsRegistered)
{
    SharedBlock b;
    b.identification = "PINGAL";
    b.table = one_alarm(3);
    RecordingFarMemory far;
    copy_to_mirror(b, far);
    EXPECT_TRUE(far.writes.empty());

    b.mirror_segment = 0x6000;
    b.mirror_offset = 0x0020;
    copy_to_mirror(b, far);
    ASSERT_EQ(far.writes.size(), 1u);
    EXPECT_EQ(far.writes[0].segment, 0x6000);
    EXPECT_EQ(far.writes[0].offset, 0x0020);
    auto expect = encode_block(b);
    EXPECT_EQ(far.writes[0].bytes, std::vector<uint8_t>(expect.begin(), expect.end()));
}

// ---- Odd files, huge files and planted links -----------------------------

template <class F>
int error_of(F&& f)
{
    try {
        f();
    } catch (const pc::RuntimeError& e) {
        return e.code();
    }
    return 0;
}

TEST_F(AlarmFiles, OddFilesAreNeitherReadNorWritten)
{
    const odd_files::Watchdog watchdog; // a FIFO would wait for a writer for ever
    for (odd_files::Kind k : odd_files::ALL) {
        SCOPED_TRACE(odd_files::name(k));
        for (const char* name : {"ALARM.DAT", "PINGAL.DAT", "Q-V-RATE.DAT"}) {
            // Clears whatever the previous kind left at the name, so each kind starts from
            // nothing.
            fs::remove_all(name);
            odd_files::make(name, k);
        }
        EXPECT_EQ(read_alarm_file(), std::nullopt);
        AlarmRecord r = one_alarm(1);
        EXPECT_FALSE(save_alarm_file(r, 2));
        EXPECT_EQ(error_of([&] { create_alarm_file(r); }), pc::err::ACCESS_DENIED);
        EXPECT_EQ(read_pingal_dat(), std::nullopt);
        EXPECT_EQ(error_of([] { write_pingal_dat(1, 2); }), pc::err::ACCESS_DENIED);
        EXPECT_EQ(read_employee_abbreviations(), Abbreviations{});
    }
}

// Each file is one gigabyte with a valid prefix. Reading, looking up abbreviations and saving must
// touch only that prefix, in time and in memory.
TEST_F(AlarmFiles, HugeFilesCostOnlyTheirRecord)
{
    const auto record = encode_record(one_alarm(5));
    odd_files::make_huge("ALARM.DAT", std::string(record.begin(), record.end()));
    std::string settings(995, '\0');
    // Entry 1 of the settings: length 2 at byte 867, then 'J' and 'B'.
    settings[867] = 2, settings[868] = 'J', settings[869] = 'B';
    odd_files::make_huge("Q-V-RATE.DAT", settings);
    const odd_files::Cost cost = odd_files::cost_of([] {
        AlarmRecord r = read_alarm_file().value();
        // A wrong result ends the measured child with status 3, which the assertion below reports
        // as a failed child.
        if (r.date_stamp != 5 || read_employee_abbreviations()[0] != "JB" || !save_alarm_file(r, 6))
            std::_Exit(3);
    });
    ASSERT_GE(cost.seconds, 0) << "the child failed";
    EXPECT_LT(cost.seconds, 1.0);
    EXPECT_LT(cost.peak_growth_kb, 16 * 1024);
    EXPECT_EQ(fs::file_size("ALARM.DAT"), uintmax_t(odd_files::ONE_GB)); // the rest stays
    EXPECT_EQ(read_alarm_file().value().date_stamp, 6);
}

// A symlink owned by another user is replaced by a plain file holding the new record. The file the
// link points at is never changed.
TEST_F(AlarmFiles, LinksPlantedByAnotherUserAreReplacedNotWrittenThrough)
{
    if (!odd_files::can_be_other_users())
        GTEST_SKIP() << "links of another user can only be made as root";
    const auto old_record = encode_record(one_alarm(5));
    const std::vector<uint8_t> victim(old_record.begin(), old_record.end());
    for (const char* name : {"ALARM.DAT", "PINGAL.DAT"}) {
        put_file(std::string("victim-") + name, victim);
        fs::create_symlink(fs::absolute(std::string("victim-") + name), name);
        // lchown changes the owner of the link itself, not of the file it points to.
        ASSERT_EQ(::lchown(name, odd_files::OTHER_USER, odd_files::OTHER_USER), 0);
    }
    AlarmRecord r = one_alarm(7);
    EXPECT_TRUE(save_alarm_file(r, 8));
    write_pingal_dat(0x1234, 0x5678);
    for (const char* name : {"ALARM.DAT", "PINGAL.DAT"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(file_bytes(std::string("victim-") + name), victim);
        EXPECT_FALSE(fs::is_symlink(name));
    }
    // The replacement is a fresh file of exactly one record, not a copy of the old target.
    EXPECT_EQ(file_bytes("ALARM.DAT").size(), RECORD_SIZE);
    EXPECT_EQ(read_alarm_file().value().date_stamp, 8);
    EXPECT_EQ(file_bytes("PINGAL.DAT"), (std::vector<uint8_t>{0x34, 0x12, 0x78, 0x56}));

    // A link of the user's own is followed, as before.
    fs::remove("ALARM.DAT");
    fs::create_symlink(fs::absolute("victim-ALARM.DAT"), "ALARM.DAT");
    EXPECT_TRUE(save_alarm_file(r, 9));
    EXPECT_TRUE(fs::is_symlink("ALARM.DAT"));
    EXPECT_EQ(file_bytes("victim-ALARM.DAT")[0], 9);
}

} // namespace
