// The committed sample scheduler directory: the binary records have their
// sizes and fields, and the text files follow the DOS text rules and the
// columns of the editor's headings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/records.h"

namespace {

// Every sample is read from the data folder under SAMPLES_DIR, a macro the build has to define.
// Without it this line does not compile.
const std::filesystem::path DATA = std::filesystem::path(SAMPLES_DIR) / "data";

// Reads the whole file in binary mode, so CR LF pairs and any 0x1A byte reach the tests unchanged.
// If the file cannot be opened, the default end iterator is reached at once and the vector comes
// back empty, which the size assertions below then catch.
std::vector<uint8_t> load(const char* name)
{
    std::ifstream in(DATA / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string load_text(const char* name)
{
    auto b = load(name);
    // Copies the bytes one for one into a string, with no newline translation, so the DOS text
    // checks see the file exactly as it is stored.
    return {b.begin(), b.end()};
}

TEST(SamplesTest, SettingsRecord)
{
    auto r = load("Q-V-RATE.DAT");
    // ASSERT rather than EXPECT: a record of the wrong size ends the test before any offset is
    // read from it.
    ASSERT_EQ(r.size(), 995u);
    EXPECT_EQ(pc::real48_to_double(pc::get_real48(r, 381)), 14.0);
    EXPECT_EQ(pc::real48_trunc16(pc::get_real48(r, 381)), 14);
    EXPECT_EQ(pc::get_i16(r, 17), 1);
    EXPECT_EQ(pc::get_i16(r, 19), 15);
    // GROUP.DAT's "SAL  JD/MK,3" relies on JD being entry 4 and MK entry 7.
    EXPECT_EQ(pc::get_pstring(r, 867 + 4 * 3, 3), "JD");
    // Entries lie 4 bytes apart from offset 867, so entry n starts at 867 + 4 * (n - 1). Entry 4
    // is at 879 and entry 7 is at 891.
    EXPECT_EQ(pc::get_pstring(r, 867 + 4 * 6, 3), "MK");
}

TEST(SamplesTest, AlarmRecordHoldsSortedAlarmsThenEmptySlots)
{
    auto r = load("ALARM.DAT");
    ASSERT_EQ(r.size(), 1031u);
    EXPECT_EQ(pc::get_i16(r, 0), 24453); // 12 December 2026
    int previous = 0;
    int alarms = 0;
    // The 21 slots take up the record end to end. Times are 2-byte values from offset 2. Events
    // are 41-byte strings from 86, and 86 + 41 * 21 = 947. The 4-byte fields start at 947, and 947
    // + 4 * 21 = 1031, the record size.
    for (std::size_t i = 0; i < 21; ++i) {
        int t = pc::get_i16(r, 2 + 2 * i);
        EXPECT_GE(t, previous) << "slot " << i + 1;
        previous = t;
        std::string event = pc::get_pstring(r, 86 + 41 * i, 40);
        // A time of 2401 is how this test recognises an unused slot. Such a slot must hold an
        // empty event and an empty 3-character field.
        if (t == 2401) {
            EXPECT_EQ(event, "");
            EXPECT_EQ(pc::get_pstring(r, 947 + 4 * i, 3), "");
        } else {
            EXPECT_NE(event, "");
            ++alarms;
        }
    }
    EXPECT_GT(alarms, 0);
    // With at most 20 alarms among 21 slots, at least one slot is always left empty.
    EXPECT_LE(alarms, 20);
}

TEST(SamplesTest, TextFilesUseCrLfAndFitTheEditor)
{
    for (const char* name : {"RECUR.DAT", "GROUP.DAT", "M-QVINSR.DAT", "M-QVPAYE.DAT", "INCEXPNS.DAT",
                             "M-QVCODE.DAT", "M-QVDIAG.DAT", "M-QVMERG.DAT", "SAMPLE.RPT", "T0.HLP",
                             "TF.HLP", "XX.HLP", "LETTER.TXT"}) {
        std::string text = load_text(name);
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(text.find('\x1A'), std::string::npos) << name;
        // A width of 1000 keeps split_text from cutting any line, so only the line endings decide
        // whether joining gives the file back. The 79-column limit is checked separately below.
        auto lines = pc::dos::split_text(text, 1000);
        EXPECT_EQ(pc::dos::join_text(lines), text) << name << ": every line ends in CR LF";
        for (const auto& line : lines)
            EXPECT_LE(line.size(), 79u) << name << ": " << line;
    }
}

TEST(SamplesTest, RecurringEventsLineUpWithTheHeading)
{
    auto lines = pc::dos::split_text(load_text("RECUR.DAT"), 79);
    ASSERT_FALSE(lines.empty());
    const std::string& staff = lines[0];
    // The first line of RECUR.DAT is the staff meeting. At 68 characters it reaches exactly to
    // index 67, the last weekday column checked below.
    ASSERT_EQ(staff.size(), 68u);
    // The event name takes 37 columns: 13 letters padded with 24 spaces. The single columns at 37,
    // 40 and 43 between fields are not checked.
    EXPECT_EQ(staff.substr(0, 37), "Staff meeting" + std::string(24, ' '));
    EXPECT_EQ(staff.substr(38, 2), "01");    // MO
    EXPECT_EQ(staff.substr(41, 2), "15");    // DA
    EXPECT_EQ(staff.substr(44, 6), "9:00  "); // TIME-
    EXPECT_EQ(staff.substr(50, 6), "10:30a"); // TIME
    EXPECT_EQ(staff[56], 'Y');               // TYP
    EXPECT_EQ(staff[59], '2');               // EMP
    EXPECT_EQ(staff[67], 'X');               // M of the weekdays
}

} // namespace
