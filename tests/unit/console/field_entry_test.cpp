// The field editor, ask_char and ask_yes_no driven by key scripts on the
// headless machine: results, what the screen shows, the cursor, and
// check_break while they run.
#include <gtest/gtest.h>

#include <vector>

#include "console/field_entry.h"
#include "console_rig.h"

namespace {

using console_test::Rig;

// Key words of the keys the tests press.
constexpr uint16_t ENTER = 0x1C0D, ESC = 0x011B, BKSP = 0x0E08, HOME = 0x4700, END = 0x4F00,
                   LEFT = 0x4B00, RIGHT = 0x4D00, INS = 0x5200, DEL = 0x5300,
                   CTRL_LEFT = 0x7300, CTRL_RIGHT = 0x7400, CTRL_END = 0x7500,
                   CTRL_HOME = 0x7700, CTRL_A = 0x1E01, CTRL_P = 0x1910, CTRL_Q = 0x1011,
                   CTRL_T = 0x1414, CTRL_Y = 0x1519, CTRL_R = 0x1312, CTRL_BREAK = 0x0000,
                   F1 = 0x3B00;

// Members are initialised in declaration order, so the rig is started before con is bound and fe
// is built on con. escaped is the flag edit_field writes and keeps its last value between calls in
// one test.
struct Fields : ::testing::Test {
    Rig rig;
    console::Console& con = rig.start();
    console::FieldEntry fe{con};
    bool escaped = false;

    // Words only go onto the host's script here. They are read when a later edit or ask call waits
    // for keys, so tests queue every key before making that call.
    void keys(const std::vector<uint16_t>& words)
    {
        for (uint16_t w : words)
            rig.host.type_word(w);
    }
    // Runs edit_field with the prompt "Name: " at row 5, column 3.
    std::string edit(std::string text, int max_len, uint8_t text_attr = 0x1F,
                     uint8_t ctrl_attr = 0x4F)
    {
        // "Name: " is six cells starting at column 3, so the editable field begins at column 9 of
        // row 5. The prompt uses attribute 0x07, and text is edited in place and returned.
        fe.edit_field("Name: ", 5, 3, max_len, 0x07, text_attr, ctrl_attr, escaped, text);
        return text;
    }
    // Column 9 is index 8 in the zero-based row string (3 + 6 = 9, minus 1).
    std::string field(int cells) const { return rig.row(5).substr(8, std::size_t(cells)); }
};

TEST_F(Fields, FirstTypedKeyReplacesButMovesFirstKeepText)
{
    rig.host.type_text("2\r");
    EXPECT_EQ(edit("132", 5), "2");
    EXPECT_FALSE(escaped);
    EXPECT_EQ(rig.row(5).substr(2, 12), "Name: 2     ");
    EXPECT_EQ(rig.attr(5, 9), 0x1F);

    // A movement key pressed first keeps the starting text, and the cursor starts at its end.
    // Typing then inserts: END plus "4" gives "1324", and LEFT plus "x" puts x before the last
    // character.
    keys({END});
    rig.host.type_text("4\r");
    EXPECT_EQ(edit("132", 5), "1324");
    keys({LEFT});
    rig.host.type_text("x\r");
    EXPECT_EQ(edit("132", 5), "13x2");
}

// The typed "zz" is thrown away. " abcdef " is cut to the five field cells (" abcd") for the
// screen, then trimmed to "abcd" for the result.
TEST_F(Fields, EscapeReturnsStartingTextCutAndTrimmed)
{
    rig.host.type_text("zz");
    keys({ESC});
    EXPECT_EQ(edit(" abcdef ", 5), "abcd");
    EXPECT_TRUE(escaped);
    EXPECT_EQ(field(5), " abcd");

    // The all-zero key word ends the edit the same way ESC does.
    keys({CTRL_BREAK});
    EXPECT_EQ(edit("keep", 8), "keep");
    EXPECT_TRUE(escaped);
}

// The cell after the four field cells shows a blank. A result of spaces only trims to "", and with
// trim_result off the spaces come back as typed.
TEST_F(Fields, LongStartTextIsCutAndSpacesOnlyComeBackEmpty)
{
    keys({ENTER});
    EXPECT_EQ(edit("abcdefgh", 4), "abcd");
    EXPECT_EQ(field(5), "abcd ");
    keys({ENTER});
    EXPECT_EQ(edit("    ", 6), "");
    fe.options().trim_result = false;
    keys({ENTER});
    EXPECT_EQ(edit("  a ", 6), "  a ");
}

TEST_F(Fields, CtrlPIsIgnoredWhenTextAndControlAttributesAreEqual)
{
    // With both attributes 7, Ctrl-P does nothing. Ctrl-A, as a movement key, keeps "ab" and moves
    // to its start, so x is inserted before it.
    keys({CTRL_P, CTRL_A});
    rig.host.type_text("x\r");
    EXPECT_EQ(edit("ab", 8, 7, 7), "xab"); // Ctrl-A did its own job: word left
}

TEST_F(Fields, CtrlPTakesNextKeyLiterallyShownInControlAttribute)
{
    // The literal character 1 lands after "ab" and is drawn as 'A' at column 11 in the control
    // attribute. The 'b' at column 10 keeps the text attribute.
    keys({END, CTRL_P, CTRL_A, ENTER});
    EXPECT_EQ(edit("ab", 8), "ab\x01");
    EXPECT_EQ(field(4), "abA ");
    EXPECT_EQ(rig.attr(5, 11), 0x4F);
    EXPECT_EQ(rig.attr(5, 10), 0x1F);
}

TEST_F(Fields, FullFieldRefusesCharacters)
{
    // Each edit_field call starts in insert mode, because the second call, with no INS, still
    // refuses to insert. INS switches to overwrite, and END puts the cursor on the cell past the
    // third.
    keys({INS, END});
    rig.host.type_text("x\r");
    EXPECT_EQ(edit("abc", 3), "abc"); // overwrite past the last cell
    keys({HOME});
    rig.host.type_text("x\r");
    EXPECT_EQ(edit("abc", 3), "abc"); // insert into a full field
    keys({INS, HOME});
    rig.host.type_text("x\r");
    EXPECT_EQ(edit("abc", 3), "xbc"); // overwrite inside the field
}

// One scripted edit: a label for failure output, the starting text, the keys pressed before ENTER,
// and the expected result.
struct CommandCase {
    const char* name;
    const char* start;
    std::vector<uint16_t> keys;
    const char* result;
};

TEST_F(Fields, EditCommandsTable)
{
    // Trimming is off, so trailing spaces in starting texts and results are compared exactly.
    fe.options().trim_result = false;
    const CommandCase cases[] = {
        {"word left from end", "one two  ", {CTRL_LEFT, 'X'}, "one Xtwo  "},
        {"word left twice", "one two", {CTRL_LEFT, CTRL_LEFT, 'X'}, "Xone two"},
        {"ctrl-a word left", "one two", {CTRL_A, 'X'}, "one Xtwo"},
        {"word right", "one  two", {HOME, CTRL_RIGHT, 'X'}, "one  Xtwo"},
        {"word right at end", "one", {HOME, CTRL_RIGHT, CTRL_RIGHT, 'X'}, "oneX"},
        {"delete word", "one  two", {HOME, CTRL_T}, "two"},
        {"delete spaces only", "one  two", {HOME, RIGHT, RIGHT, RIGHT, CTRL_T}, "onetwo"},
        {"delete char", "abc", {HOME, DEL, 0x2207 /* Ctrl-G */}, "c"},
        {"backspace", "abc", {BKSP, BKSP, 'X'}, "aX"},
        {"backspace at start", "abc", {HOME, BKSP}, "abc"},
        {"delete to end", "abcdef", {HOME, RIGHT, RIGHT, CTRL_END}, "ab"},
        {"ctrl-q y", "abcdef", {HOME, RIGHT, CTRL_Q, 'y'}, "a"},
        {"ctrl-q ctrl-s home", "abc", {CTRL_Q, 0x1F13, 'X'}, "Xabc"},
        {"ctrl-q d end", "abc", {HOME, CTRL_Q, 'D', 'X'}, "abcX"},
        {"ctrl-q other", "abc", {HOME, CTRL_Q, 'z', 'X'}, "Xabc"},
        {"delete to start", "abcdef", {LEFT, LEFT, CTRL_HOME}, "ef"},
        {"clear field", "abc", {CTRL_Y, 'X'}, "X"},
        {"clear with ctrl-x", "abc", {0x2D18, 'X'}, "X"},
        {"restore", "abc", {HOME, DEL, DEL, CTRL_R, 'X'}, "abcX"},
        {"ctrl-q l restore", "abc", {CTRL_Y, CTRL_Q, 'l'}, "abc"},
        {"ctrl-s ctrl-d move", "abc", {0x1F13, 0x1F13, 0x2004, 'X'}, "abXc"},
        {"right stops at end", "ab", {RIGHT, RIGHT, 'X'}, "abX"},
        {"unknown keys ignored", "ab", {F1, 0x0F09, 'X'}, "abX"},
    };
    // Entries below 256 are characters, so key_word_for_char turns them into full key words.
    // Larger entries are already key words. Each case runs with a 20-cell field.
    for (const auto& c : cases) {
        for (uint16_t k : c.keys)
            rig.host.type_word(k < 256 ? pc::key_word_for_char(uint8_t(k)) : k);
        rig.host.type_word(ENTER);
        EXPECT_EQ(edit(c.start, 20), c.result) << c.name;
        // An empty script afterwards shows that every key was consumed, including the follow-up
        // after Ctrl-Q and the keys that were ignored.
        EXPECT_EQ(rig.host.pending(), 0u) << c.name;
    }
}

TEST_F(Fields, VisibleWidthScrollsOnlyPastTheCellAfterTheShownOnes)
{
    // With visible_width 10 and max_len 20, typing ten characters fills the shown cells. The
    // cursor then sits on the cell just right of them, and nothing scrolls yet. The script running
    // out ends the edit with InputExhausted.
    fe.options().visible_width = 10;
    rig.host.type_text("abcdefghij");
    EXPECT_THROW(edit("", 20), pc::InputExhausted);
    EXPECT_EQ(field(11), "abcdefghij ");
    EXPECT_EQ(rig.m.cursor_col(), 8 + 10); // the cell right of the field
    rig.host.type_text("k");
    EXPECT_THROW(edit("abcdefghij", 20), pc::InputExhausted);
    EXPECT_EQ(field(10), "k         "); // the first key replaced the text
    // From the end of ten characters, an eleventh pushes past the cell after the shown ones. The
    // view shifts one place to "bcdefghijk" while the cursor stays on column index 18.
    rig.host.type_word(END);
    rig.host.type_text("k");
    EXPECT_THROW(edit("abcdefghij", 20), pc::InputExhausted);
    EXPECT_EQ(field(10), "bcdefghijk");
    EXPECT_EQ(rig.m.cursor_col(), 8 + 10);
}

TEST_F(Fields, CursorAndBreakCheckingAreRestoredAndOffMeanwhile)
{
    con.move_cursor_abs(40, 20);
    con.hidden_cursor();
    std::vector<bool> seen;
    fe.key_command_hook = [&](uint16_t key) {
        seen.push_back(con.state().check_break);
        seen.push_back(rig.m.cursor_start_line() == 5); // insert cursor on a VGA
        return fe.default_key_command(key);
    };
    rig.host.type_text("a\r");
    EXPECT_EQ(edit("", 5), "a");
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));
    // After the edit, break checking, the hidden cursor shape 0x2000 and the position (40, 20) are
    // all put back.
    EXPECT_TRUE(con.state().check_break);
    EXPECT_EQ(con.where_xy_abs(), (20 << 8) | 40);
    EXPECT_EQ(con.cursor_shape_word(), 0x2000);
    // field_entry_init removes the recording hook, so the second edit adds nothing to seen.
    fe.field_entry_init();
    rig.host.type_text("b\r");
    EXPECT_EQ(edit("", 5), "b");
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Fields, UpperCaseKeysAppliesToLiteralKeysToo)
{
    fe.options().upper_case_keys = true;
    rig.host.type_text("ab");
    keys({CTRL_P});
    rig.host.type_text("c\r");
    EXPECT_EQ(edit("", 5), "ABC");
}

// --- ask_char and ask_yes_no ---

TEST_F(Fields, AskYesNoWithDefaultShowsItAndTakesEnter)
{
    rig.host.type_text("x\r");
    // With default 'n', the prompt shows "[N]" and 'x' is ignored. Enter takes the default.
    // Attribute 0x70 also covers column 10, the cell right after the nine-character prompt.
    EXPECT_FALSE(fe.ask_yes_no("Save?", 25, 1, 0x70, 'n'));
    EXPECT_EQ(rig.row(25).substr(0, 12), "Save? [N]   ");
    EXPECT_EQ(rig.attr(25, 10), 0x70);
    rig.host.type_text("y");
    // A single 'y' answers without Enter, and the script is left empty.
    EXPECT_TRUE(fe.ask_yes_no("Save?", 25, 1, 0x70, 'n'));
    EXPECT_EQ(rig.host.pending(), 0u);
}

TEST_F(Fields, AskYesNoWithoutDefaultRefusesEnterAndEchoesWhenAsked)
{
    fe.options().echo_choice = true;
    // With no default (' '), Enter is ignored and 'n' answers. The echo is the upper-case letter
    // written on the cell right after "Quit?". echo_choice stays set after the call.
    rig.host.type_text("\rn");
    EXPECT_FALSE(fe.ask_yes_no("Quit?", 3, 5, 0x07, ' '));
    EXPECT_EQ(rig.row(3).substr(4, 7), "Quit?N "); // on the space after the prompt
    EXPECT_TRUE(fe.options().echo_choice);
}

TEST_F(Fields, AskCharJudgesExtendedKeysAsCharacterZero)
{
    uint8_t ch = 0xFF;
    keys({F1});
    rig.host.type_text("qb");
    fe.options().echo_choice = true;
    // F1 counts as character 0 and 'q' is not in the set, so both are skipped. Lower-case 'b' is
    // accepted as 'B' and echoed right after "Pick".
    fe.ask_char("Pick", 2, 1, 0x07, console::char_set("AB"), ch);
    EXPECT_EQ(ch, 'B');
    EXPECT_EQ(rig.row(2).substr(0, 6), "PickB ");

    console::CharSet with_zero = console::char_set("A");
    // Once 0 is in the set, the extended key F1 is itself accepted, with ch 0.
    with_zero.set(0);
    keys({F1});
    fe.ask_char("Pick", 2, 1, 0x07, with_zero, ch);
    EXPECT_EQ(ch, 0);
}

} // namespace
