// The help screens: the key summary, the letter menu with its highlight
// runs, and the kind help file with the screen and directory put back.
#include "file_fixture.h"

#include "editor/help.h"
#include "platform/dos.h"

using namespace orval;

namespace {

// Sets text foreground 15 and highlight 14 through NormalColors; fg keeps the low four bits of a
// cell's attribute, its foreground.
class Help : public FileScreen {
protected:
    void SetUp() override
    {
        FileScreen::SetUp();
        s.TextFg = 15;
        s.HighlightColor = 14;
        NormalColors(s, crt);
    }
    int fg(int r, int c) const { return attr(r, c) & 0x0F; }
};

} // namespace

// Without RunMark the help is the key summary: a 61-character title holding ORVAL, then the key
// lines with blank rows 2, 7 and 9.
TEST_F(Help, KeySummaryWhenRunningByItself)
{
    ShowHelpScreen(s, crt);
    const std::string title = row(1);
    EXPECT_EQ(title.size(), 61u);
    EXPECT_NE(title.find("ORVAL"), std::string::npos);
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(row(3), "     F1 = display this help screen");
    EXPECT_EQ(row(4), "     F6 = save file being edited");
    EXPECT_EQ(row(5), "    ESC = quit file being edited without saving -- also means leave ORVAL");
    EXPECT_EQ(row(6), "     ^W = turn word wrap feature ON/OFF");
    EXPECT_EQ(row(7), "");
    EXPECT_EQ(row(8), "To create blank lines at END of file, enter about 70 spaces for the last one.");
    EXPECT_EQ(row(9), "");
}

TEST_F(Help, LetterMenuWithHighlightAndNormalRuns)
{
    // With the scheduler mark the letter menu is shown instead of the key summary.
    s.RunMark = '$';
    ShowHelpScreen(s, crt);
    const char* const expected[] = {
        "                              EDIT TEXT FILES MENU",
        "",
        "- You may edit",
        "      (T)emplate",
        "      (P)lan",
        "      (F)requently Scheduled or Recurring Events",
        "      (C)ustom Report",
        "      (I)ncome-Expense Categories",
        "      (G)roups",
        "      (O)ther",
        "",
        "NOTES:",
        "",
        "  F6 = save file being edited",
        " ESC = abandon file being edited",
        "  ^W = turn word wrap feature ON/OFF",
        "",
        "   Control-characters may entered into files by preceding each one with ^P.",
    };
    for (int r = 1; r <= 18; ++r)
        EXPECT_EQ(row(r), expected[r - 1]) << "row " << r;
    EXPECT_EQ(fg(1, 31), 15);
    EXPECT_EQ(fg(3, 1), 14);
    // Each menu row starts with six spaces, so the parenthesis sits at column 7 and column 9 in
    // the highlight, and the key letter at column 8 stays in the normal colour.
    for (int r = 4; r <= 10; ++r) {
        EXPECT_EQ(fg(r, 7), 14) << "row " << r;
        EXPECT_EQ(fg(r, 8), 15) << "row " << r; // the key letter
        EXPECT_EQ(fg(r, 9), 14) << "row " << r;
    }
    EXPECT_EQ(fg(12, 1), 15);
    EXPECT_EQ(fg(14, 3), 14);
    EXPECT_EQ(fg(18, 4), 14);
    // After drawing, the current attribute is back to normal text so later output does not inherit
    // the highlight.
    EXPECT_EQ(crt.text_attr() & 0x0F, 15); // normal text after the screen
}

TEST_F(Help, KindHelpFileFromTheStartDirectory)
{
    s.KindCode = "T0";
    // T0.HLP follows KindCode and lies in StartDir while the current directory is sub; the help is
    // still found.
    write_file("T0.HLP", "Recurring events\r\nOne per line\r\n");
    std::filesystem::create_directory(dir / "sub");
    ASSERT_TRUE(pc::dos::change_dir("sub"));
    crt.go_to(1, 5);
    put_text(crt, "text being edited");
    crt.go_to(3, 5);
    // go_to takes the column first, so the cursor is at column 3, row 5, as checked once the help
    // closes.
    const std::string before = pc::screen_dump(m);

    // With no keys the call waits at the continue prompt and throws, the file's lines shown in the
    // highlight colour 14.
    ASSERT_THROW(ShowKindHelpFile(s, crt), pc::InputExhausted);
    EXPECT_EQ(row(1), "Recurring events");
    EXPECT_EQ(row(2), "One per line");
    EXPECT_EQ(fg(1, 1), 14);
    EXPECT_EQ(row(25), "To continue, press <\xC4\xD9");

    // This succeeds only because the interrupted call left the start directory current, so sub is
    // entered again before the second call.
    ASSERT_TRUE(pc::dos::change_dir("sub"));
    RestoreScreen(s, crt); // as the interrupted call would have
    // Down and x are passed over while the prompt waits; only Enter closes the help, after which
    // screen, cursor and directory are as before.
    key(keys::DOWN);
    text("x\r");
    ShowKindHelpFile(s, crt);
    EXPECT_EQ(host.pending(), 0u); // other keys were passed over
    EXPECT_EQ(pc::screen_dump(m), before);
    EXPECT_EQ(cursor_col(), 3);
    EXPECT_EQ(cursor_row(), 5);
    EXPECT_EQ(std::filesystem::current_path(), dir / "sub");
    EXPECT_EQ(s.LastKey, 0);
}

TEST_F(Help, MissingKindHelpFileChangesNothing)
{
    // No XX.HLP exists, so the call changes neither the screen nor the directory.
    s.KindCode = "XX";
    std::filesystem::create_directory(dir / "sub");
    ASSERT_TRUE(pc::dos::change_dir("sub"));
    put_text(crt, "text being edited");
    const std::string before = pc::screen_dump(m);
    ShowKindHelpFile(s, crt);
    EXPECT_EQ(pc::screen_dump(m), before);
    EXPECT_EQ(std::filesystem::current_path(), dir / "sub");
}

TEST_F(Help, LongHelpFileScrollsToItsLastLines)
{
    s.KindCode = "TF";
    std::string lines40;
    // 40 lines in 24 rows leave the last 24 on screen, 40 − 24 + 1 = 17 to 40, with row 25 for the
    // prompt.
    for (int i = 1; i <= 40; ++i)
        lines40 += "help line " + std::to_string(i) + "\r\n";
    write_file("TF.HLP", lines40);
    ASSERT_THROW(ShowKindHelpFile(s, crt), pc::InputExhausted);
    EXPECT_EQ(row(1), "help line 17");
    EXPECT_EQ(row(24), "help line 40");
    EXPECT_EQ(row(25), "To continue, press <\xC4\xD9");
}
