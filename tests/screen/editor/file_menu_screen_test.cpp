// The file menu on the headless screen: the two ways of starting, the
// letter table, plans and data bases, typed names with directories, and
// the one-time command-line file.
#include "file_fixture.h"

#include <cstdlib>

#include "editor/file_menu.h"

using namespace orval;

namespace {

// The letter menu's bottom-row prompt; a test that finds it on row 25 after the script ran out
// knows the pass stopped at the letter menu and not at a name prompt.
const char* const LETTER_PROMPT = "Enter one of the letters in parentheses, or <\xC4\xD9 to MAIN MENU:";

// Runs FileMenu in the fresh directory from FileScreen, one pass per call; the keys queued by text
// and key are used up by that pass and any later ones.
class Menu : public FileScreen {
protected:
    // One pass of the menu. Returns false when the key script ran out.
    bool pass()
    {
        // A pass ends either by returning or by the headless input throwing InputExhausted, so
        // false means the menu was still waiting for a key and the screen shows where it stopped.
        try {
            FileMenu(s, crt);
            return true;
        } catch (const pc::InputExhausted&) {
            return false;
        }
    }
    // Puts the state in the scheduler start: RunMark '$' with the given edition and ParamTaken
    // set; the edition decides what some letters choose, as with p giving M-QVSERV.DAT under VOQ
    // and UZ but M-QVPAYE.DAT under JB.
    void scheduler(const std::string& edition)
    {
        s.RunMark = '$';
        s.Edition = edition;
        s.ParamTaken = true;
    }
    // Several tests expect FileMenu to leave the current directory in a typed or chosen
    // subdirectory.
    std::filesystem::path cwd() const { return std::filesystem::current_path(); }
};

} // namespace

// Without the scheduler mark the pass shows the key summary and asks for a name; Enter alone at
// that prompt ends the pass with LastKey 1.
TEST_F(Menu, RunByItselfShowsTheKeySummaryAndAsksForAName)
{
    text("\r");
    ASSERT_TRUE(pass());
    EXPECT_EQ(s.LastKey, 1);
    EXPECT_EQ(row(3), "     F1 = display this help screen");
    EXPECT_EQ(row(25), "Name of file to create or edit:");
}

TEST_F(Menu, RefusedCharactersInATypedName)
{
    // Each name holds one refused character; the second Enter gives an empty answer so the pass
    // can end.
    for (const std::string name : {"A B", "A*B", "A?.TXT", "A+B"}) {
        const int bells = host.bells();
        // Each refusal must ring once and wait at least 3000 ms on the fake clock before the name
        // is asked again.
        const uint64_t before = clock.monotonic_ms();
        text(name + "\r\r");
        ASSERT_TRUE(pass()) << name;
        EXPECT_EQ(s.LastKey, 1) << name; // the second, empty answer leaves
        EXPECT_EQ(host.bells() - bells, 1) << name;
        EXPECT_GE(clock.monotonic_ms() - before, 3000u) << name;
    }
    // None of the refused names led to a file being created.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(Menu, CommandLineFileIsEditedOnceThenANameIsAskedFor)
{
    // Args holds a lower-case name while the file on disk is upper case; FileName comes back as
    // NOTE.TXT.
    s.Args = {"note.txt"};
    write_file("NOTE.TXT", "hello\r\n");
    // X replaces the first character, giving "Xello"; F6 and the two y answers then save under the
    // same name.
    text("X");
    key(keys::F6);
    text("yy"); // save it? save as NOTE.TXT?
    ASSERT_TRUE(pass());
    EXPECT_EQ(s.LastKey, 0);
    EXPECT_EQ(s.FileName, "NOTE.TXT");
    EXPECT_EQ(read_file("NOTE.TXT"), "Xello\r\n");
    EXPECT_TRUE(s.RecoveryPlaces.empty()); // nothing loaded any more

    // The second pass does not take the command-line file again; it asks for a name and stops
    // there with the script empty.
    ASSERT_FALSE(pass());
    EXPECT_EQ(row(25), "Name of file to create or edit:");
}

TEST_F(Menu, SchedulerStartShowsTheLetterMenu)
{
    scheduler("ZK");
    ASSERT_FALSE(pass());
    EXPECT_EQ(row(1), "                              EDIT TEXT FILES MENU");
    EXPECT_EQ(row(25), LETTER_PROMPT);
    EXPECT_EQ(s.KindCode, "XX");
}

TEST_F(Menu, EnterOrEscapeAtTheLetterMenuLeaves)
{
    scheduler("ZK");
    // Both Enter and Escape leave the letter menu, each ending the pass with LastKey 1.
    for (const std::string k : {"\r", "\x1b"}) {
        text("q" + k); // a letter outside the table is passed over
        ASSERT_TRUE(pass());
        EXPECT_EQ(s.LastKey, 1);
    }
}

TEST_F(Menu, LetterFEditsAndSavesTheRecurringEvents)
{
    scheduler("ZK");
    // After the save, RECUR.DUP holds the text as written and RECUR.DAF has 43 bytes per line, 2 ×
    // 43 = 86 for these two lines, while RECUR.DAI is 1000 bytes.
    write_file("RECUR.DAT", "Staff meeting\r\nBoard\r\n");
    text("f");
    key(keys::F6);
    text("y");
    ASSERT_TRUE(pass());
    EXPECT_EQ(s.KindCode, "T0");
    EXPECT_TRUE(s.IsRecur);
    EXPECT_EQ(row(2), "----FREQUENT OR RECURRING EVENT------ MO DA TIME- TIME TYP EMP   S M T W T F S");
    EXPECT_EQ(row(4), "Board"); // the text below the headings
    EXPECT_EQ(read_file("RECUR.DUP"), "Staff meeting\r\nBoard\r\n");
    EXPECT_EQ(read_file("RECUR.DAF").size(), 2 * 43u);
    EXPECT_EQ(read_file("RECUR.DAI").size(), 1000u);
}

TEST_F(Menu, LettersChooseTheirFiles)
{
    struct Case {
        std::string edition, keys, file, kind;
    };
    const Case cases[] = {
        {"ZK", "a", "M-QVAREA.DAT", "XX"},   {"ZK", "D", "M-QVDIAG.DAT", "XX"},
        {"ZK", "e", "M-QVCODE.DAT", "XX"},   {"ZK", "i", "INCEXPNS.DAT", "XX"},
        {"ZK", "r", "M-RETADD.LTR", "XX"},   {"ZK", "g", "GROUP.DAT", "TF"},
        {"VOQ", "p", "M-QVSERV.DAT", "XX"},  {"UZ", "p", "M-QVSERV.DAT", "XX"},
        {"JB", "p", "M-QVPAYE.DAT", "XX"},   {"YF", "s", "M-QVCONF.DAT", "XX"},
        {"ZK", "sjd\r", "M-SGNJD.LTR", "XX"}, {"ZK", "bo", "M-BLOPEN.LTR", "XX"},
        {"ZK", "bb", "M-BLOWED.LTR", "XX"},  {"ZK", "bc", "M-BLCRDT.LTR", "XX"},
        {"ZK", "csales\r", "SALES.RPT", "TB"}, {"HUJ", "tproj\r", "PROJ.QVT", "T9"},
    };
    // None of the chosen files exist, so each load asks whether to open it; Escape declines, the
    // next pass returns to the letter prompt and runs out there, which is why pass returns false.
    // Some choices take more keys: b then o, b or c; s then j, d and Enter; c and t with a typed
    // name.
    for (const Case& c : cases) {
        scheduler(c.edition);
        s.FileName.clear();
        text(c.keys + "\x1b"); // Escape to "Cannot find ... -- open it?"
        ASSERT_FALSE(pass()) << c.keys;
        EXPECT_EQ(s.FileName, c.file) << c.edition << " " << c.keys;
        EXPECT_EQ(s.KindCode, "XX") << c.keys; // the next pass has begun
    }
}

TEST_F(Menu, LettersThatChooseNothing)
{
    // Under edition JJ each script ends back at the letter prompt with no bell and IsTemplate
    // still false; there, t alone does not leave the letter menu.
    for (const std::string keys : {"b\x1b", "b\r", "c\r", "s\r", "t"}) {
        scheduler("JJ");
        s.FileName = "UNCHANGED";
        text(keys);
        ASSERT_FALSE(pass()) << keys;
        EXPECT_EQ(row(25), LETTER_PROMPT) << keys;
        EXPECT_EQ(host.bells(), 0) << keys;
        EXPECT_FALSE(s.IsTemplate) << keys;
    }
}

TEST_F(Menu, PlansGoToTheSubdirectoryOfTheirFirstCharacter)
{
    struct Case {
        std::string answer, file, subdir;
    };
    // The typed answer is upper-cased with the dot made an underscore and .QVT added; a first
    // character outside A to B goes to U-Z.
    const Case cases[] = {
        {"x.y", "X_Y.QVT", "U-Z"},
        {"#1", "#1.QVT", "U-Z"},
        {"abc", "ABC.QVT", "A-B"},
        {"40000", "-.QVT", "U-Z"}, // too big for the scheduler's plan numbers
    };
    // Only A-B exists beforehand, yet the file is expected under U-Z afterwards, so the plan's
    // subdirectory is created when missing.
    std::filesystem::create_directory(dir / "A-B");
    for (const Case& c : cases) {
        scheduler("ZK");
        // y answers whether to open the new plan, and abandon then leaves the editor so the pass
        // can return.
        text("p" + c.answer + "\ry");
        abandon();
        ASSERT_TRUE(pass()) << c.answer;
        EXPECT_EQ(s.FileName, c.file) << c.answer;
        EXPECT_EQ(cwd(), dir / c.subdir) << c.answer;
        EXPECT_TRUE(exists(std::filesystem::path(c.subdir) / c.file)) << c.answer;
        EXPECT_TRUE(s.InPlanDir);
        EXPECT_TRUE(s.IsTemplate);
        EXPECT_EQ(s.KindCode, "T9");
        EXPECT_EQ(row(1), "Caution: Entering dates in this editing routine will cause scheduling errors");
    }
}

TEST_F(Menu, PlanPromptUsesThePlanLabel)
{
    scheduler("ZK");
    // The label's leading spaces are kept: "    Project:" is 12 characters and the cursor waits at
    // column 14, one space past the colon.
    s.PlanLabel = "    Project";
    text("p");
    ASSERT_FALSE(pass());
    EXPECT_EQ(row(25), "    Project:");
    EXPECT_EQ(cursor_col(), 14);
}

TEST_F(Menu, DataBaseSubjectsFromTheDbDirectory)
{
    // Under JB, s with the typed name "subj" finds SUBJ.QVD in the DB subdirectory, which becomes
    // current, and the data base headings are shown.
    scheduler("JB");
    std::filesystem::create_directory(dir / "DB");
    write_file("DB/SUBJ.QVD", "CONTRACT  Contracts\r\n");
    text("ssubj\r");
    ASSERT_FALSE(pass()); // stopped while editing
    EXPECT_EQ(cwd(), dir / "DB");
    EXPECT_EQ(s.FileName, "SUBJ.QVD");
    EXPECT_TRUE(s.IsDataBase);
    EXPECT_EQ(row(1), "--ABBR--  ---------SUBJECT---------");
    EXPECT_EQ(row(3), "CONTRACT  Contracts");
}

TEST_F(Menu, DataBaseOnDriveA)
{
    // DOS_DRIVE_A maps drive A to a host directory; it is unset before any assertion so a failing
    // check cannot leave it set for later tests.
    std::filesystem::create_directory(dir / "floppy");
    write_file("floppy/M-QVLITG.DAT", "subjects\r\n");
    ::setenv("DOS_DRIVE_A", (dir / "floppy").c_str(), 1);
    scheduler("JB");
    text("sa\r");
    const bool ended = pass();
    ::unsetenv("DOS_DRIVE_A");
    ASSERT_FALSE(ended); // stopped while editing
    // FileName keeps the drive prefix while ShortName holds the bare name.
    EXPECT_EQ(s.FileName, "A:M-QVLITG.DAT");
    EXPECT_EQ(s.ShortName, "M-QVLITG.DAT");
    EXPECT_EQ(row(1), "--ABBR--  ---------SUBJECT---------");
    EXPECT_EQ(row(2), "CATEGORY  -------DESCRIPTION-------");
    EXPECT_EQ(row(3), "subjects");
}

// After a data base file is abandoned, a file chosen with o loads as plain text: IsDataBase is
// cleared and no headings push its text down.
TEST_F(Menu, DataBaseChoiceDoesNotStickToTheNextFile)
{
    scheduler("JB");
    std::filesystem::create_directory(dir / "DB");
    write_file("DB/SUBJ.QVD", "");
    write_file("NOTE.TXT", "plain\r\n");
    text("ssubj\r");
    abandon();
    ASSERT_TRUE(pass());
    text("onote.txt\r");
    ASSERT_FALSE(pass());
    EXPECT_FALSE(s.IsDataBase);
    EXPECT_EQ(row(1), "plain");
}

TEST_F(Menu, TypedDirectoryBecomesCurrent)
{
    std::filesystem::create_directory(dir / "letters");
    write_file("letters/MAY.DOC", "Dear\r\n");
    // Backslash and slash both separate the directory; FileName and ShortName come back
    // upper-cased while BareName keeps the name as typed, without the directory.
    for (const std::string name : {"letters\\may.doc", "letters/may.doc"}) {
        text(name + "\r");
        ASSERT_FALSE(pass()) << name;
        EXPECT_EQ(cwd(), dir / "letters") << name;
        EXPECT_EQ(s.FileName, "MAY.DOC") << name;
        EXPECT_EQ(s.BareName, "may.doc") << name;
        EXPECT_EQ(s.ShortName, "MAY.DOC") << name;
        EXPECT_EQ(row(1), "Dear") << name;
    }
}

TEST_F(Menu, MissingDirectoryEndsThePass)
{
    // A directory that does not exist rings once, shows "no such path", ends the pass with LastKey
    // 0 and creates nothing.
    text("nodir\\x.txt\r");
    ASSERT_TRUE(pass());
    EXPECT_EQ(s.LastKey, 0);
    EXPECT_EQ(host.bells(), 1);
    EXPECT_EQ(row(25), "no such path");
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(Menu, DeclinedNewFileStartsTheNextPassInTheStartDirectory)
{
    std::filesystem::create_directory(dir / "sub");
    // n declines to create the new file; the next pass starts back in StartDir and asks for a name
    // again.
    text("sub\\new.txt\rn");
    ASSERT_FALSE(pass());
    EXPECT_EQ(cwd(), dir);
    EXPECT_FALSE(exists("sub/new.txt"));
    EXPECT_EQ(row(25), "Name of file to create or edit:");
}
