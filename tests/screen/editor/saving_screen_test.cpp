// Saving: the text up to its last non-empty line, the save-as question,
// the .DUP copy and the derived files, as bytes on disk.
#include "file_fixture.h"

#include <algorithm>

#include <sys/wait.h>
#include <unistd.h>

#include "editor/saving.h"
#include "odd_files.h"
#include "platform/dos.h"
#include "platform/runtime.h"

using namespace orval;

namespace {

// Saves the current store under a chosen name on the full 80 by 25 screen. It returns false when
// the scripted keys run out inside SaveEditedFile, as at a question, so a test can read row 25 and
// then call again with the answer typed.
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
    // Directory entries come in no set order, so the names are sorted before tests compare them
    // with a list.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // at() throws on an offset past the end instead of reading beyond it, and the cast makes high
    // bytes compare as 0 to 255.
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
    // A RunMark of '$' lets the save go ahead without the save-as question that
    // RunByItselfAsksFirst shows.
    s.RunMark = '$';
    lines({STAFF_MEETING, "", "!Short event"});
    ASSERT_TRUE(save("RECUR.DAT"));

    // Each line ends in CR LF, the empty middle line included.
    const std::string text = STAFF_MEETING + "\r\n\r\n!Short event\r\n";
    EXPECT_EQ(read_file("RECUR.DAT"), text);
    EXPECT_EQ(read_file("RECUR.DUP"), text);
    EXPECT_EQ(row(25), "Wait...2"); // the empty line and the next go in one step

    const std::string daf = read_file("RECUR.DAF");
    // There is one 43-byte record per saved line: a length byte, here 37, then that many
    // characters of the description.
    ASSERT_EQ(daf.size(), 3 * 43u);
    EXPECT_EQ(byte(daf, 0), 37);
    EXPECT_EQ(daf.substr(1, 37), STAFF_MEETING.substr(0, 37));
    EXPECT_EQ(daf.substr(38, 5), std::string("\x84\x03\x06\x04Y", 5)); // 900, 1030, "Y"
    // The empty line still gets a record, with length 0.
    EXPECT_EQ(byte(daf, 43), 0);                                     // the empty line
    EXPECT_EQ(daf[43 + 42], 'M');

    const std::string dai = read_file("RECUR.DAI");
    // Five arrays of 200 one-byte elements hold one element per line, so line k of array a sits at
    // a * 200 + k - 1. The first line's day 15, month 1 and employee 2 come from its columns "01",
    // "15" and "2".
    ASSERT_EQ(dai.size(), 1000u);
    // day, weekday code, weekday mark, month, employee of lines 1-3
    const uint8_t expected[5][3] = {{15, 0, 0}, {4, 9, 9}, {9, 0, 0}, {1, 0, 0}, {2, 41, 105}};
    for (std::size_t a = 0; a < 5; ++a)
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(byte(dai, a * 200 + k), expected[a][k]) << "array " << a << " line " << k + 1;
    EXPECT_EQ(byte(dai, 800 + 3), 0); // no element for lines that were not saved
}

// Abbreviation entry n starts at Settings offset 867 + 4 * (n - 1) with a length byte and then its
// letters, so JD is entry 4 and MK is entry 7.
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
    // The group "JD/MK,3" turns into the entry numbers 4 and 7, then 3, then a 0 byte, at offset
    // 80 of the record.
    ASSERT_EQ(daf.size(), 280u);
    EXPECT_EQ(daf.substr(0, 4), "\x03SAL");
    EXPECT_EQ(daf.substr(80, 4), std::string("\x04\x07\x03\x00", 4));
}

TEST_F(Saving, AddressEntryWithOnlyItsFirstLineHasNoRecord)
{
    s.RunMark = '$';
    // The first two lines make one entry with its number line, while "XY" has only a first line.
    lines({"ABC  First Insurance", "12.5 Second line", "XY   Half an entry"});
    ASSERT_TRUE(save("M-QVINSR.DAT"));
    const std::string daf = read_file("M-QVINSR.DAF");
    // Only the full entry gets a 150-byte record, while the index holds both codes, each with its
    // length byte in front.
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
    // Any other name leaves just the text and its .DUP copy in the directory.
    EXPECT_EQ(files(), (std::vector<std::string>{"M-QVCODE.DAT", "M-QVCODE.DUP"}));
}

TEST_F(Saving, EmptyStoreRemovesTheFileAndMakesNoCopy)
{
    s.RunMark = '$';
    // With nothing in the store the old file is removed, and the old .DUP keeps its earlier
    // contents.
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
    // Mode 0640 is set by hand so the test can see that the rewritten file still has it.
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
    // Without RunMark the first call stops at the question, and the "y" typed afterwards answers
    // it on the second call.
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
    // The "n" refuses the offered name, and the rest of the typed line gives the new one, stored
    // upper-cased as OTHER.DAT. The .DAF and .DAI files are still made for the kind of RECUR.DAT,
    // and WorkLine is untouched.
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
    // An "n" followed by an empty name writes nothing, and LastKey holds the answer upper-cased.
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
        // NODIR does not exist, so the write fails with path not found and neither the file nor a
        // copy is left behind.
        save("NODIR\\NOTE.TXT");
        FAIL() << "the save went through";
    } catch (const pc::RuntimeError& e) {
        EXPECT_EQ(e.code(), pc::err::PATH_NOT_FOUND);
    }
    EXPECT_TRUE(files().empty());
}

TEST_F(Saving, CopyFileBytesCopiesLargeFilesWhole)
{
    // 70000 bytes is more than 65535, and setting every seventh byte to i % 251 makes the contents
    // vary, so a misplaced or repeated block would not compare equal.
    std::string big(70000, 'x');
    for (std::size_t i = 0; i < big.size(); i += 7)
        big[i] = char(i % 251);
    write_file("BIG.DAT", big);
    CopyFileBytes("BIG.DAT", "BIG.DUP");
    EXPECT_EQ(read_file("BIG.DUP"), big);
    // A missing source makes no copy and throws nothing.
    CopyFileBytes("MISSING.DAT", "MISSING.DUP");
    EXPECT_FALSE(exists("MISSING.DUP"));
}

TEST_F(Saving, LinksPlantedByAnotherUserAreReplacedAndTheUsersOwnAreFollowed)
{
    s.RunMark = '$';
    std::filesystem::create_directory(dir / "real");
    write_file("real/RECUR.DAT", "old\r\n");
    std::filesystem::create_symlink(dir / "real" / "RECUR.DAT", dir / "RECUR.DAT");
    // The .DAT link belongs to the test user and is followed. The .DUP and .DAF links can only be
    // given to another user when can_be_other_users() allows it.
    const bool planted = odd_files::can_be_other_users();
    for (const char* name : {"RECUR.DUP", "RECUR.DAF"}) {
        if (!planted)
            break;
        write_file(std::string("victim-") + name, "victim");
        std::filesystem::create_symlink(dir / (std::string("victim-") + name), dir / name);
        // lchown changes the owner of the link itself, not of the file it points to.
        ASSERT_EQ(::lchown((dir / name).c_str(), odd_files::OTHER_USER, odd_files::OTHER_USER), 0);
    }
    lines({STAFF_MEETING});
    ASSERT_TRUE(save("RECUR.DAT"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "RECUR.DAT"));
    EXPECT_EQ(read_file("real/RECUR.DAT"), STAFF_MEETING + "\r\n");
    EXPECT_EQ(read_file("RECUR.DUP"), STAFF_MEETING + "\r\n");
    EXPECT_EQ(read_file("RECUR.DAF").size(), 43u);
    // Without another user, only the followed link has been checked at this point.
    if (!planted)
        GTEST_SKIP() << "the user's own link is followed; links of another user need root";
    for (const char* name : {"RECUR.DUP", "RECUR.DAF"}) {
        // The other user's links are replaced by plain files, and the files they pointed to keep
        // "victim".
        EXPECT_FALSE(std::filesystem::is_symlink(dir / name)) << name;
        EXPECT_EQ(read_file(std::string("victim-") + name), "victim") << name;
    }
}

namespace {

// Saver `who` (1 or 2), save number n: the event's description names both,
// its day column says who and its month column which save.
std::string tagged_event(int who, int n)
{
    // The tag is padded to 38 characters, so the month takes columns 39-40 and the saver's digit
    // column 43. For who 2 and n 13 the month is 1 + 13 % 12 = 2, and the line ends "02 02".
    std::string tag = "saver " + std::to_string(who) + " save " + std::to_string(n);
    tag.resize(38, ' ');
    const int month = 1 + n % 12;
    return tag + char('0' + month / 10) + char('0' + month % 10) + " 0" + char('0' + who);
}

} // namespace

TEST_F(Saving, ConcurrentSavesNeverMixTheirFiles)
{
    s.RunMark = '$';
    constexpr int SAVES = 25;
    // Two forked children each save 25 times with their own tags, while the parent keeps looking
    // at the four files under the lock.
    std::vector<pid_t> savers;
    for (int who = 1; who <= 2; ++who) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // In the child, _exit ends the process without running exit handlers or static destructors
        // inherited from the test process.
        if (pid == 0) {
            for (int n = 0; n < SAVES; ++n) {
                lines({tagged_event(who, n), "second line"});
                if (!save("RECUR.DAT"))
                    ::_exit(1);
            }
            ::_exit(0);
        }
        savers.push_back(pid);
    }
    // Whoever holds the lock (as the scheduler's side would) finds one
    // save's set: the text, its copy, and the records made from it.
    int checks = 0, mixed = 0;
    // waitpid with WNOHANG returns 0 only for a child that is still running. A reaped child gives
    // its pid or an error, so it counts as finished.
    const auto running = [&] {
        for (pid_t p : savers)
            if (::waitpid(p, nullptr, WNOHANG) == 0)
                return true;
        return false;
    };
    do {
        // The lock is taken once per pass and covers the four reads together.
        const pc::dos::FileSetLock lock({"RECUR.DAT"});
        const std::string text = read_file("RECUR.DAT"), copy = read_file("RECUR.DUP");
        const std::string daf = read_file("RECUR.DAF"), dai = read_file("RECUR.DAI");
        // continue in a do-while still tests running(), so the loop ends even if no full set ever
        // appears.
        if (text.empty() || daf.size() != 2 * 43 || dai.size() != 1000)
            continue; // no save has ended yet
        ++checks;
        const std::string event = text.substr(0, text.find('\r'));
        // The set belongs to one save when the copy equals the text, the record holds the event's
        // first 37 characters, the first day element is the saver's digit and the first month
        // element, at offset 600, is that save's month.
        const bool same = copy == text && daf.substr(1, 37) == event.substr(0, 37)
                          && uint8_t(dai[0]) == uint8_t(event[42] - '0')
                          && uint8_t(dai[600]) == std::stoi(event.substr(38, 2));
        mixed += same ? 0 : 1;
    } while (running());
    EXPECT_GT(checks, 0);
    EXPECT_EQ(mixed, 0) << "of " << checks << " looks at the files";
}
