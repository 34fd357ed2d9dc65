// The status row: its texts, its reverse colours, and the switches that
// change it.
#include "editor_fixture.h"

using namespace orval;

TEST_F(EditorScreen, FullStatusLineTexts)
{
    fill_store(200);
    s.LineStore[123] = "TEST.TXT has a long line here, long enough for column 45";
    key(keys::PGDN, 5); // line 121
    key(keys::F8);
    key(keys::DOWN, 2);
    key(keys::RIGHT, 44);
    ASSERT_FALSE(edit());
    EXPECT_EQ(row(25), "TEST.TXT  Line 123  Col 45  F1=help  F9=eraseLine  ^WrapOff  InsOff");
}

TEST_F(EditorScreen, StatusColumnFollowsTheCursor)
{
    lines({std::string(60, 'x')});
    key(keys::RIGHT, 44);
    ASSERT_FALSE(edit());
    EXPECT_EQ(row(25), "TEST.TXT  Line 1  Col 45  F1=help  F9=eraseLine  ^WrapOff  InsOff");
    EXPECT_EQ(cursor_col(), 45);
}

// normal has the background in its high nibble and the foreground in its low one: 15 on 7 gives
// 0x7F, and 14 on 1 gives 0x1E.
struct ColourCase {
    int fg, bg;
    uint8_t normal, reverse;
};
class StatusColours : public EditorScreen, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(StatusColours, StatusRowIsReverseTextNormal)
{
    const auto c = GetParam();
    s.TextFg = c.fg;
    s.TextBg = c.bg;
    lines({"abc"});
    ASSERT_FALSE(edit());
    // screen_attr counts from zero, so row 24 is status row 25, and it is checked at both ends.
    EXPECT_EQ(pc::screen_attr(m, 24, 0), c.reverse);
    EXPECT_EQ(pc::screen_attr(m, 24, 79), c.reverse);
    EXPECT_EQ(pc::screen_attr(m, 0, 0), c.normal);
}
INSTANTIATE_TEST_SUITE_P(Schemes, StatusColours,
                         ::testing::Values(ColourCase{15, 0, 0x0F, 0x70},
                                           ColourCase{15, 7, 0x7F, 0x70},
                                           ColourCase{14, 1, 0x1E, 0x61}));

TEST_F(EditorScreen, CtrlWShowsTheShortStatusAndKeepsTheCursor)
{
    lines({"abcdef"});
    key(keys::RIGHT, 3);
    // Ctrl-W after three Right keys turns wrap on and leaves the cursor at column 4.
    ctrl('w');
    s.FileName = "TEST.TXT";
    ASSERT_FALSE(edit());
    EXPECT_TRUE(s.WrapOn);
    EXPECT_EQ(cursor_col(), 4);
    EXPECT_NE(row(25).find("^WrapOn  InsOff"), std::string::npos);
}

TEST_F(EditorScreen, ShortStatusText)
{
    orval::ShowShortStatus(s, crt);
    EXPECT_EQ(row(25), "TEST.TXT      press F1 key for HELP  ^WrapOff  InsOff");
}

TEST_F(EditorScreen, SaveAndRestoreScreenBringBackCellsAndCursor)
{
    lines({"saved text"});
    orval::set_edit_window(s, crt);
    orval::DrawPage(s, crt, 1);
    crt.go_to(5, 3);
    // After the window is cleared, RestoreScreen brings back the cells and the cursor at column 5,
    // row 3, and leaves Saved empty.
    orval::SaveScreen(s, crt);
    crt.clear_window();
    orval::RestoreScreen(s, crt);
    EXPECT_EQ(row(1), "saved text");
    EXPECT_EQ(cursor_col(), 5);
    EXPECT_EQ(cursor_row(), 3);
    EXPECT_FALSE(s.Saved.has_value());
}
