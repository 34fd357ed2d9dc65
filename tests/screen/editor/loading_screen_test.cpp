// Loading a file: heading rows, the first screenful, the store, and the
// questions about missing and too long files.
#include "file_fixture.h"

#include "editor/loading.h"
#include "odd_files.h"
#include "platform/runtime.h"

using namespace orval;

namespace {

// LoadFileForEditing narrows the window below any headings, as window_top 3 shows, so each load
// starts from the whole screen again.
class Loading : public FileScreen {
protected:
    // Loads name as the file menu would, from the whole screen. Returns
    // false when the key script ran out first.
    bool load(const std::string& name)
    {
        s.FileName = s.ShortName = name;
        crt.window(1, 1, 80, 25);
        try {
            LoadFileForEditing(s, crt);
            return true;
        } catch (const pc::InputExhausted&) {
            return false;
        }
    }
};

} // namespace

TEST_F(Loading, RecurringEventsGetTheirHeadingsAndTheTextStartsOnRowThree)
{
    s.WrapOn = true;
    s.LineWidth = 60;
    write_file("RECUR.DAT", numbered_lines(30));
    ASSERT_TRUE(load("RECUR.DAT"));
    EXPECT_EQ(s.LastKey, 'Y');
    EXPECT_EQ(row(1), "NOTE: It is very IMPORTANT that you read the instructions concerning this file");
    EXPECT_EQ(row(2), "----FREQUENT OR RECURRING EVENT------ MO DA TIME- TIME TYP EMP   S M T W T F S");
    EXPECT_EQ(row(3), "line 1");
    EXPECT_EQ(row(24), "line 22");
    EXPECT_EQ(row(25), ""); // the progress message is cleared at the end
    EXPECT_EQ(s.LineStore[30], "line 30");
    EXPECT_EQ(s.HeaderRows, 2);
    EXPECT_FALSE(s.WrapOn);
    EXPECT_EQ(s.LineWidth, 79);
    EXPECT_EQ(crt.window_top(), 3);
    EXPECT_EQ(attr(3, 1), 0x0F);
    EXPECT_NE(attr(1, 1), attr(3, 1)); // headings in the reverse colours
    EXPECT_EQ(attr(1, 79), attr(3, 79)); // ... only as far as their text
}

TEST_F(Loading, HeadingsFollowTheNameEditionAndKind)
{
    struct Case {
        std::string name, edition;
        bool data_base;
        std::string row1, row2;
    };
    // Headings depend on the name, edition and IsDataBase: M-QVCODE.DAT has one row, M-QVLITG.DAT
    // as a ZK data base two, and under VOQ none, yet the text still starts on row 3 in every case.
    const Case cases[] = {
        {"M-QVCODE.DAT", "ZK", false, "ABB  -------DESCRIPTION-------  --CAT---  -ACCT#/RATE-", ""},
        {"M-QVLITG.DAT", "ZK", true, "--ABBR--  ---------SUBJECT---------",
         "CATEGORY  -------DESCRIPTION-------"},
        {"M-QVLITG.DAT", "VOQ", false, "", ""},
    };
    for (const Case& c : cases) {
        s.Edition = c.edition;
        s.IsDataBase = c.data_base;
        write_file(c.name, "text\r\n");
        ASSERT_TRUE(load(c.name));
        EXPECT_EQ(row(1), c.row1) << c.name << " " << c.edition;
        EXPECT_EQ(row(2), c.row2) << c.name << " " << c.edition;
        EXPECT_EQ(row(3), "text") << c.name << " " << c.edition;
    }
}

// A file without headings uses row 1 and keeps the wrap and width settings.
TEST_F(Loading, PlainFileKeepsTheWholeScreenAndTheSettings)
{
    s.WrapOn = true;
    s.LineWidth = 60;
    write_file("NOTE.TXT", numbered_lines(3));
    ASSERT_TRUE(load("NOTE.TXT"));
    EXPECT_EQ(row(1), "line 1");
    EXPECT_EQ(s.HeaderRows, 0);
    EXPECT_TRUE(s.WrapOn);
    EXPECT_EQ(s.LineWidth, 60);
}

TEST_F(Loading, EmptyFileGivesAnEmptyStoreWithoutAMessage)
{
    s.LineStore[5] = "left over";
    s.IsReport = true;
    write_file("EMPTY.TXT", "");
    ASSERT_TRUE(load("EMPTY.TXT"));
    EXPECT_EQ(s.LastKey, 'Y');
    EXPECT_EQ(LastUsedLine(s), 0);
    EXPECT_EQ(row(25), "");
    EXPECT_FALSE(s.IsReport);
}

TEST_F(Loading, LongLinesAreCutAndCtrlZEndsTheFile)
{
    write_file("CUT.TXT", std::string(100, 'a') + "\r\nnext\r\nlast\x1Ahidden\r\n");
    ASSERT_TRUE(load("CUT.TXT"));
    EXPECT_EQ(s.LineStore[1], std::string(79, 'a'));
    EXPECT_EQ(s.LineStore[2], "next");
    EXPECT_EQ(s.LineStore[3], "last");
    EXPECT_EQ(LastUsedLine(s), 3);
}

TEST_F(Loading, SixHundredSixtyLinesAlreadyWarn)
{
    write_file("BIG.TXT", numbered_lines(659));
    ASSERT_TRUE(load("BIG.TXT")); // no question: no key needed
    EXPECT_EQ(host.bells(), 0);

    write_file("BIG.TXT", numbered_lines(660));
    ASSERT_FALSE(load("BIG.TXT"));
    EXPECT_EQ(host.bells(), 1);
    EXPECT_EQ(row(25), "File is too big -- some will be lost unless you press ESC now");
    EXPECT_EQ(s.LineStore[660], "line 660");
}

TEST_F(Loading, TooBigFileKeepsTheFirst661LinesOnEnter)
{
    // Of 700 lines, Enter keeps the first 661 and clears the question from row 25.
    write_file("BIG.TXT", numbered_lines(700));
    text("\r");
    ASSERT_TRUE(load("BIG.TXT"));
    EXPECT_EQ(s.LastKey, 'Y');
    EXPECT_EQ(s.LineStore[661], "line 661");
    EXPECT_EQ(row(25), "");
}

TEST_F(Loading, TooBigFileIsGivenUpOnEscape)
{
    write_file("BIG.TXT", numbered_lines(700));
    // The Escape key code gives the file up: LastKey is 'N', the window is the whole screen again
    // and the screen is blank.
    key(0x011B);
    ASSERT_TRUE(load("BIG.TXT"));
    EXPECT_EQ(s.LastKey, 'N');
    EXPECT_EQ(crt.window_top(), 1);
    EXPECT_EQ(pc::screen_dump(m).find_first_not_of(" \n"), std::string::npos);
}

TEST_F(Loading, MissingFileAsksWhetherToOpenIt)
{
    // With no key in the script the question waits on row 25 and load returns false.
    ASSERT_FALSE(load("NEW.TXT"));
    EXPECT_EQ(row(25), "Cannot find NEW.TXT -- open it?");
}

TEST_F(Loading, MissingFileAnswers)
{
    struct Case {
        std::string keys;
        uint8_t last_key;
        bool created;
        bool cleared;
    };
    // y creates an empty file; n creates none and clears row 25; Escape and Enter create none and
    // leave the question showing.
    const Case cases[] = {
        {"y", 'Y', true, false},
        {"n", 'N', false, true},
        {"\x1b", 27, false, false},
        {"\r", 13, false, false},
    };
    for (const Case& c : cases) {
        // The file is removed before each case, so y always creates it anew.
        std::filesystem::remove(dir / "NEW.TXT");
        text(c.keys);
        ASSERT_TRUE(load("NEW.TXT"));
        EXPECT_EQ(s.LastKey, c.last_key) << c.keys;
        EXPECT_EQ(exists("NEW.TXT"), c.created) << c.keys;
        EXPECT_EQ(row(25).empty(), c.cleared) << c.keys;
        if (c.created) {
            EXPECT_EQ(read_file("NEW.TXT"), "");
        }
    }
}

TEST_F(Loading, OddFilesAreNotReadAndNotCreatedOver)
{
    const odd_files::Watchdog watchdog; // a FIFO would wait for a writer for ever
    // For each kind, answering y must raise ACCESS_DENIED instead of reading the file or creating
    // over it, with the echoed Y left on row 25.
    for (odd_files::Kind k : odd_files::ALL) {
        SCOPED_TRACE(odd_files::name(k));
        std::filesystem::remove_all(dir / "ODD.TXT");
        odd_files::make(dir / "ODD.TXT", k);
        text("y");
        try {
            load("ODD.TXT");
            FAIL() << "created over";
        } catch (const pc::RuntimeError& e) {
            EXPECT_EQ(e.code(), pc::err::ACCESS_DENIED);
        }
        EXPECT_EQ(row(25), "Cannot find ODD.TXT -- open it? Y");
    }
}

TEST_F(Loading, AHugeFileLoadsItsFirstLinesQuicklyInLittleMemory)
{
    // Enter keeps the first 661 lines; a wrong result ends the measured run with _Exit(3), which
    // the first assertion reports as the child's failure through a negative seconds value, and the
    // limits are under one second and under 16 MiB of peak growth.
    odd_files::make_huge(dir / "HUGE.TXT", numbered_lines(700));
    text("\r"); // keep the first 661 lines
    const odd_files::Cost cost = odd_files::cost_of([&] {
        if (!load("HUGE.TXT") || s.LineStore[661] != "line 661")
            std::_Exit(3);
    });
    ASSERT_GE(cost.seconds, 0) << "the child failed";
    EXPECT_LT(cost.seconds, 1.0);
    EXPECT_LT(cost.peak_growth_kb, 16 * 1024);
}
