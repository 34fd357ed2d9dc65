// F4 line width, F10 printing and Alt-D on the headless screen.
#include <fcntl.h>
#include <unistd.h>

#include "commands_fixture.h"

using namespace orval;

// The text typed after F4 and the width that LineWidth and FieldWidth must then have.
struct WidthCase {
    const char* entry;
    int width;
};

class LineWidthScreen : public CommandScreen, public ::testing::WithParamInterface<WidthCase> {};

// Two Right presses put the cursor on column 3; the line, the work line and the cursor must come
// out of the width entry unchanged.
TEST_P(LineWidthScreen, EntrySetsTheWidthOfFullScreenEditing)
{
    // Starting from 40 shows that an empty or non-numeric entry keeps the old width.
    s.LineWidth = 40;
    lines({"abc"});
    key(keys::RIGHT, 2);
    key(keys::F4);
    text(std::string(GetParam().entry) + "\r");
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.LineWidth, GetParam().width);
    EXPECT_EQ(s.FieldWidth, GetParam().width);
    EXPECT_EQ(s.LineStore[1], "abc");
    EXPECT_EQ(s.WorkLine, "abc");
    EXPECT_EQ(cursor_col(), 3);
    EXPECT_EQ(cursor_row(), 1);
}

// For example, "90" is cut to 79, "07" reads as 7, and both "" and "x" leave the 40 set
// beforehand.
INSTANTIATE_TEST_SUITE_P(Entries, LineWidthScreen,
                         ::testing::Values(WidthCase{"90", 79}, WidthCase{"5", 5},
                                           WidthCase{"", 40}, WidthCase{"07", 7},
                                           WidthCase{"x", 40}));

// With width 5 in insert mode, "abcdefg" keeps five letters, and each of the two refused letters
// rings the bell once.
TEST_F(CommandScreen, NarrowLineWidthStopsTyping)
{
    s.InsertOn = true;
    key(keys::F4);
    text("5\rabcdefg");
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.WorkLine, "abcde");
    EXPECT_EQ(host.bells(), 2);
}

TEST_F(CommandScreen, LineWidthInsideTheFindPromptKeepsTheTypedText)
{
    lines({"xx abc", "ab"});
    key(keys::F2);
    text("ab");
    key(keys::F4);
    text("30\rc\r");
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.LineWidth, 30);
    EXPECT_EQ(s.SearchText, "ABC");
    EXPECT_EQ(s.LineStore[1], "xx abc");
    EXPECT_EQ(s.LineStore[2], "ab");
    EXPECT_EQ(s.CurLine, 1);
    EXPECT_EQ(cursor_col(), 4);
}

// The command is called directly while the prompt "Name: " is showing with "ab" in reverse
// colours; every cell and the cursor must match the state before it.
TEST_F(CommandScreen, LineWidthInAPromptPutsThePromptBack)
{
    crt.window(1, 1, 80, 25);
    ShowMessage(s, crt, "Name: ");
    crt.go_to(7, 25);
    ReverseColors(s, crt);
    put_text(crt, "ab");
    s.WorkLine = "ab";
    s.FieldLeft = 6;
    const auto before = cells();
    // The width entry is queued before the call and read by the command itself.
    text("7\r");
    LineWidthCommand(s, crt);
    EXPECT_EQ(s.LineWidth, 7);
    EXPECT_EQ(s.WorkLine, "ab");
    EXPECT_EQ(s.MessageText, "Name: ");
    EXPECT_EQ(cells(), before);
    // go_to(7, 25) plus the two characters of put_text left the cursor on column 9, so that is
    // where it must return.
    EXPECT_EQ(cursor_col(), 9);
}

struct PrintCase {
    const char* name;
    std::vector<std::string> text;
    int from;
    std::string bytes;
};

class PrintScreen : public CommandScreen, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintScreen, PrintsFromTheCurrentLine)
{
    const auto& c = GetParam();
    int n = 1;
    for (const auto& t : c.text)
        s.LineStore[std::size_t(n++)] = t;
    down_to(c.from);
    key(keys::F10);
    text("Y");
    ASSERT_FALSE(edit());
    EXPECT_EQ(printed(), c.bytes);
    // Printing leaves the current line where it was.
    EXPECT_EQ(s.CurLine, c.from);
}

// Dot lines set the margin and are not printed: ".lm5" indents only the lines after it, and
// ".LM10" pads even an empty line to 10 blanks; ".LM12345" and a bare ".LM" print as text, ".lmxx"
// sets the margin to 0, and a start past the last line prints nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrintScreen,
    ::testing::Values(
        PrintCase{"MarginAfterEmptyLines", {"", "", ".lm5", "Hello"}, 1, "\r\n\r\n     Hello\r\n"},
        PrintCase{"MarginOfTwoDigits", {".LM10", "a", "", "b"}, 1,
                  "          a\r\n          \r\n          b\r\n"},
        PrintCase{"LongDotLmLineIsText", {".LM12345", ".LM"}, 1, ".LM12345\r\n.LM\r\n"},
        PrintCase{"MarginWithoutNumberIsZero", {".LM3", "a", ".lmxx", "b"}, 1, "   a\r\nb\r\n"},
        PrintCase{"FromTheThirdLine", {"one", "two", "three", "four"}, 3, "three\r\nfour\r\n"},
        PrintCase{"AfterTheLastTextLine", {"one"}, 3, ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// "new" overwrites "old" in the work line before F10, and the printout holds the typed text, not
// the stored line.
TEST_F(CommandScreen, PrintingPrintsTheLineBeingTyped)
{
    lines({"old"});
    text("new");
    key(keys::F10);
    text("Y");
    ASSERT_FALSE(edit());
    EXPECT_EQ(printed(), "new\r\n");
}

TEST_F(CommandScreen, EscapeStopsPrintingOtherKeysAreDropped)
{
    lines({"1", "2", "3"});
    key(keys::F10);
    text("Yx");
    key(keys::DOWN);
    text("\x1b");
    ASSERT_FALSE(edit());
    EXPECT_EQ(printed(), "1\r\n2\r\n3\r\n");
    EXPECT_EQ(s.WorkLine, "1");
    EXPECT_EQ(s.CurLine, 1);
}

TEST_F(CommandScreen, EscapeStopsAfterTheLineBeingPrinted)
{
    lines({"1", "2", "3"});
    key(keys::F10);
    text("Y\x1b");
    ASSERT_FALSE(edit());
    EXPECT_EQ(printed(), "1\r\n");
}

TEST_F(CommandScreen, AnswerNPrintsNothing)
{
    lines({"1"});
    key(keys::F10);
    text("N");
    ASSERT_FALSE(edit());
    // Answering N prints nothing and never opens LPT1, so the file is not even created.
    EXPECT_FALSE(exists("printer.prn"));
    EXPECT_EQ(s.LineStore[1], "1");
}

// LPT1 names a file in a directory that does not exist, so opening it fails; the error shows with
// the system message for about 3000 ms of fake clock, and then the text, the cursor and LastKey
// are as before.
TEST_F(CommandScreen, PrinterErrorIsReportedAndEditingGoesOn)
{
    ::setenv("LPT1", (dir / "no-such-dir" / "x.prn").c_str(), 1);
    set_edit_window(s, crt);
    lines({"keep me"});
    s.WorkLine = "keep me";
    crt.go_to(3, 1);
    text("Y");
    PrintCommand(s, crt);
    EXPECT_EQ(row(25), std::string(PRINTER_ERROR) + ": No such file or directory");
    EXPECT_EQ(clock.monotonic_ms(), 3000u);
    EXPECT_EQ(s.LineStore[1], "keep me");
    EXPECT_EQ(s.LastKey, 0);
    EXPECT_EQ(cursor_col(), 3);
}

// With no file name, PrintCommand returns without reading the queued Y (still pending), leaves the
// message row as it was, and writes nothing.
TEST_F(CommandScreen, PrintBeforeAFileIsChosenDoesNothing)
{
    s.FileName.clear();
    lines({"1"});
    crt.window(1, 1, 80, 25);
    ShowMessage(s, crt, "Menu");
    text("Y");
    PrintCommand(s, crt);
    EXPECT_EQ(host.pending(), 1u);
    EXPECT_EQ(row(25), "Menu");
    EXPECT_FALSE(exists("printer.prn"));
}

// The screen is set up so the tests can check that a shell command restores the page, the status
// line, the cursor and the reverse colours.
class ShellScreen : public CommandScreen {
protected:
    // A page of text, the status line and the cursor inside the text.
    void editor_screen()
    {
        lines({"first line", "second line"});
        set_edit_window(s, crt);
        DrawPage(s, crt, 1);
        ShowShortStatus(s, crt);
        crt.go_to(4, 2);
        ReverseColors(s, crt);
    }
};

TEST_F(ShellScreen, CommandRunsAndTheScreenComesBackExactly)
{
    editor_screen();
    const auto before = cells();
    const uint8_t attr = crt.text_attr();
    // The backspace in "hx\bi" is applied at the prompt, so the command run is echo hi.
    text("echo hx\bi > out.txt\r");
    text("x\r"); // at the pause: keys other than Enter go nowhere
    DosShellCommand(s, crt);
    EXPECT_EQ(read_file("out.txt"), "hi\n");
    // Cells, cursor, colour, a single suspend, no leftover keys, no LastKey and no Saved value
    // show the shell left no trace in the editor.
    EXPECT_EQ(cells(), before);
    EXPECT_EQ(cursor_col(), 4);
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(crt.text_attr(), attr);
    EXPECT_EQ(host.suspends(), 1);
    EXPECT_EQ(host.pending(), 0u);
    EXPECT_EQ(s.LastKey, 0);
    EXPECT_FALSE(s.Saved.has_value());
}

TEST_F(ShellScreen, PromptEchoesTheTypedLine)
{
    editor_screen();
    text("echo abc");
    // Without Enter the keys run out at the prompt, so InputExhausted comes out of the command
    // while the typed line is still shown after "DOS command: ".
    EXPECT_THROW(DosShellCommand(s, crt), pc::InputExhausted);
    EXPECT_EQ(row(25), "DOS command: echo abc");
}

TEST_F(ShellScreen, EmptyOrAbandonedLineRunsNothing)
{
    // The screen is redrawn on each pass; an Enter alone and a line ended by Escape must both run
    // nothing, which the missing made.txt confirms.
    for (const char* typed : {"\r", "touch made.txt\x1b"}) {
        editor_screen();
        const auto before = cells();
        text(typed);
        DosShellCommand(s, crt);
        EXPECT_EQ(cells(), before) << typed;
    }
    EXPECT_EQ(host.suspends(), 0);
    EXPECT_FALSE(exists("made.txt"));
}

TEST_F(ShellScreen, AltDInsideTheEditorKeepsTheText)
{
    lines({"abc"});
    key(keys::RIGHT);
    // Alt-D from the key loop; the second Enter ends the pause, and then the page shows the text
    // again with the cursor on column 2, where Right left it.
    key(keys::ALT_D);
    text("echo run > out.txt\r");
    text("\r");
    ASSERT_FALSE(edit());
    EXPECT_EQ(read_file("out.txt"), "run\n");
    EXPECT_EQ(row(1), "abc");
    EXPECT_EQ(cursor_col(), 2);
    EXPECT_EQ(s.WorkLine, "abc");
}

// The output stays on the terminal under the message, in the status row's
// colours, until Enter or Ctrl-\ (character 28).
TEST_F(ShellScreen, PauseShowsTheMessageAsTheStatusRowDoes)
{
    // The first pause is ended by Enter and the second by character 28, so only the z is left for
    // the editor.
    editor_screen();
    text("true\r\r");
    text("true\r\x1c");
    text("z");
    DosShellCommand(s, crt);
    DosShellCommand(s, crt);
    EXPECT_EQ(host.pending(), 1u); // the key after the pauses is the editor's
    ASSERT_EQ(host.pauses().size(), 2u);
    EXPECT_EQ(host.pauses()[0].text, "To continue, press <\xC4\xD9");
    // reverse_attr is called after both shell runs, so its change of colours cannot affect what
    // was recorded.
    EXPECT_EQ(host.pauses()[0].attr, reverse_attr());
}
