// Saving: the text up to its last non-empty line, the save-as question,
// the .DUP copy and the derived files, as bytes on disk.
#include "file_fixture.h"

#include <algorithm>

#include "editor/saving.h"
#include "platform/runtime.h"

using namespace orval;

namespace {

class Saving : public FileScreen {
protected:
    bool save(const std::string& name)
    {
        s.FileName = s.ShortName = name;
        crt.window(1, 1, 80, 25);
        try {
            SaveEditedFile(s, crt);
            return true;
        } catch (const pc::InputExhausted&) {
            return false;
        }
    }
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static uint8_t byte(const std::string& bytes, std::size_t at) { return uint8_t(bytes.at(at)); }
};

// The event of the worked example: columns 39-40 month, 42-43 day, 45-50
// start, 51-56 end, 57 type, 60 employee, 68 the Monday mark.
const std::string STAFF_MEETING = std::string("Staff meeting") + std::string(25, ' ') + "01 15 9:00  10:30aY  2"
                                  + std::string(7, ' ') + "X";

} // namespace

TEST_F(Saving, RecurringEventsRebuildTheSchedulersFiles)
{
    ASSERT_EQ(STAFF_MEETING.size(), 68u);
    s.RunMark = '$';
    lines({STAFF_MEETING, "", "!Short event"});
    ASSERT_TRUE(save("RECUR.DAT"));

    const std::string text = STAFF_MEETING + "\r\n\r\n!Short event\r\n";
    EXPECT_EQ(read_file("RECUR.DAT"), text);
    EXPECT_EQ(read_file("RECUR.DUP"), text);
    EXPECT_EQ(row(25), "Wait...2"); // the empty line and the next go in one step

    const std::string daf = read_file("RECUR.DAF");
    ASSERT_EQ(daf.size(), 3 * 43u);
    EXPECT_EQ(byte(daf, 0), 37);
    EXPECT_EQ(daf.substr(1, 37), STAFF_MEETING.substr(0, 37));
    EXPECT_EQ(daf.substr(38, 5), std::string("\x84\x03\x06\x04Y", 5)); // 900, 1030, "Y"
    EXPECT_EQ(byte(daf, 43), 0);                                     // the empty line
    EXPECT_EQ(daf[43 + 42], 'M');

    const std::string dai = read_file("RECUR.DAI");
    ASSERT_EQ(dai.size(), 1000u);
    // day, weekday code, weekday mark, month, employee of lines 1-3
    const uint8_t expected[5][3] = {{15, 0, 0}, {4, 9, 9}, {9, 0, 0}, {1, 0, 0}, {2, 41, 105}};
    for (std::size_t a = 0; a < 5; ++a)
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(byte(dai, a * 200 + k), expected[a][k]) << "array " << a << " line " << k + 1;
    EXPECT_EQ(byte(dai, 800 + 3), 0); // no element for lines that were not saved
}

TEST_F(Saving, GroupsUseTheEmployeeAbbreviationsOfTheSettings)
{
    s.RunMark = '$';
    s.Settings.assign(995, 0);
    s.Settings[867 + 4 * 3] = 2; // entry 4
    s.Settings[867 + 4 * 3 + 1] = 'J';
    s.Settings[867 + 4 * 3 + 2] = 'D';
    s.Settings[867 + 4 * 6] = 2; // entry 7
    s.Settings[867 + 4 * 6 + 1] = 'M';
    s.Settings[867 + 4 * 6 + 2] = 'K';
    lines({"SAL  JD/MK,3"});
    ASSERT_TRUE(save("GROUP.DAT"));
    const std::string daf = read_file("GROUP.DAF");
    ASSERT_EQ(daf.size(), 280u);
    EXPECT_EQ(daf.substr(0, 4), "\x03SAL");
    EXPECT_EQ(daf.substr(80, 4), std::string("\x04\x07\x03\x00", 4));
}

TEST_F(Saving, AddressEntryWithOnlyItsFirstLineHasNoRecord)
{
    s.RunMark = '$';
    lines({"ABC  First Insurance", "12.5 Second line", "XY   Half an entry"});
    ASSERT_TRUE(save("M-QVINSR.DAT"));
    const std::string daf = read_file("M-QVINSR.DAF");
    ASSERT_EQ(daf.size(), 150u);
    EXPECT_EQ(daf.substr(144), std::string("\x84\0\0\0\0\x48", 6)); // 12.5
    const std::string dai = read_file("M-QVINSR.DAI");
    ASSERT_EQ(dai.size(), 2000u);
    EXPECT_EQ(dai.substr(0, 4), "\x03" "ABC");
    EXPECT_EQ(dai.substr(4, 3), "\x02XY");
    EXPECT_EQ(read_file("M-QVINSR.DUP"), read_file("M-QVINSR.DAT"));
}

TEST_F(Saving, OtherDataFilesGetOnlyTheirCopy)
{
    s.RunMark = '$';
    lines({"ABC  Description"});
    ASSERT_TRUE(save("M-QVCODE.DAT"));
    EXPECT_EQ(files(), (std::vector<std::string>{"M-QVCODE.DAT", "M-QVCODE.DUP"}));
}

TEST_F(Saving, EmptyStoreRemovesTheFileAndMakesNoCopy)
{
    s.RunMark = '$';
    write_file("NOTES.DAT", "old text\r\n");
    write_file("NOTES.DUP", "old copy\r\n");
    ASSERT_TRUE(save("NOTES.DAT"));
    EXPECT_FALSE(exists("NOTES.DAT"));
    EXPECT_EQ(read_file("NOTES.DUP"), "old copy\r\n");
}

TEST_F(Saving, SaveKeepsTheFilesPermissions)
{
    s.RunMark = '$';
    write_file("NOTE.TXT", "old\r\n");
    std::filesystem::permissions(dir / "NOTE.TXT", std::filesystem::perms(0640));
    lines({"new"});
    ASSERT_TRUE(save("NOTE.TXT"));
    EXPECT_EQ(read_file("NOTE.TXT"), "new\r\n");
    EXPECT_EQ(std::filesystem::status(dir / "NOTE.TXT").permissions(),
              std::filesystem::perms(0640));
}

TEST_F(Saving, RunByItselfAsksFirst)
{
    lines({"text"});
    ASSERT_FALSE(save("NOTE.TXT"));
    EXPECT_EQ(row(25), "Save as NOTE.TXT?");
    text("y");
    ASSERT_TRUE(save("NOTE.TXT"));
    EXPECT_EQ(read_file("NOTE.TXT"), "text\r\n");
}

TEST_F(Saving, AnotherNameStillRebuildsTheChosenKind)
{
    lines({STAFF_MEETING});
    s.WorkLine = "being edited";
    text("nother.dat\r");
    ASSERT_TRUE(save("RECUR.DAT"));
    EXPECT_EQ(s.FileName, "OTHER.DAT");
    EXPECT_EQ(s.WorkLine, "being edited");
    EXPECT_EQ(files(), (std::vector<std::string>{"OTHER.DAT", "OTHER.DUP", "RECUR.DAF", "RECUR.DAI"}));
    EXPECT_EQ(read_file("OTHER.DAT"), STAFF_MEETING + "\r\n");
}

TEST_F(Saving, EmptyNameAtTheSaveAsPromptWritesNothing)
{
    lines({"text"});
    text("n\r");
    ASSERT_TRUE(save("RECUR.DAT"));
    EXPECT_EQ(s.LastKey, 'N');
    EXPECT_TRUE(files().empty());
}

TEST_F(Saving, FailedWriteIsARunTimeErrorAndLeavesTheOldFile)
{
    s.RunMark = '$';
    lines({"text"});
    try {
        save("NODIR\\NOTE.TXT");
        FAIL() << "the save went through";
    } catch (const pc::RuntimeError& e) {
        EXPECT_EQ(e.code(), pc::err::PATH_NOT_FOUND);
    }
    EXPECT_TRUE(files().empty());
}

TEST_F(Saving, CopyFileBytesCopiesLargeFilesWhole)
{
    std::string big(70000, 'x');
    for (std::size_t i = 0; i < big.size(); i += 7)
        big[i] = char(i % 251);
    write_file("BIG.DAT", big);
    CopyFileBytes("BIG.DAT", "BIG.DUP");
    EXPECT_EQ(read_file("BIG.DUP"), big);
    CopyFileBytes("MISSING.DAT", "MISSING.DUP");
    EXPECT_FALSE(exists("MISSING.DUP"));
}
