// PINGAL's box over programs people run all day, in tmux: vim with split
// windows and with spell checking drawn in undercurl, less, htop, and
// vttest's first two menus screen by screen. After Alt-B and Escape each
// screen must be as before, cell for cell, with the cursor and modes.
// A program that is not installed is skipped with a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restore_rig.h"
#include "tmux_session.h"

namespace {

using e2e::differences;
using e2e::Look;
using e2e::pop_box;
using e2e::ScratchDir;
using e2e::settled_look;

bool installed(const std::string& program)
{
    return e2e::run_command({"sh", "-c", "command -v " + program}).status == 0;
}

std::string numbered_text()
{
    std::string text;
    for (int i = 1; i <= 200; ++i)
        text += "line number " + std::to_string(i) + " of a file shown by a full-screen program\n";
    return text;
}

// PINGAL hosting `command` in dir, in an 80x25 tmux window.
std::string hosting(const ScratchDir& dir, const std::string& command)
{
    return "cd " + dir.path() + " && env -u QC_RESIDENT_HOSTS " + e2e::PINGAL + " -- " + command
           + "; sleep 60";
}

void expect_box_gives_back(const e2e::TmuxSession& s)
{
    Look before = settled_look(s);
    ASSERT_TRUE(pop_box(s));
    Look after = settled_look(s);
    EXPECT_EQ(before, after) << differences(before, after);
}

TEST(PingalPrograms, VimWithSplitWindows)
{
    if (!installed("vim"))
        GTEST_SKIP() << "vim is not installed";
    ScratchDir dir;
    dir.write("text.txt", numbered_text());
    e2e::TmuxSession s(hosting(dir, "vim -u NONE -N -i NONE text.txt"));
    ASSERT_TRUE(s.wait_for("line number 20 of")) << s.screen();
    s.type(":split\r");
    ASSERT_TRUE(s.wait_for("text.txt", 3000));
    s.type(":vsplit\r40G");
    expect_box_gives_back(s);
}

TEST(PingalPrograms, VimSpellCheckingInUndercurl)
{
    // Undercurl with an underline colour, which libvterm does not model.
    if (!installed("vim") || e2e::run_command({"infocmp", "tmux-256color"}).status != 0)
        GTEST_SKIP() << "vim or the tmux-256color terminfo entry is not installed";
    ScratchDir dir;
    dir.write("spell.vim", "set nocompatible\nsyntax on\nset spell\n"
                           "let &t_Cs = \"\\e[4:3m\"\nlet &t_Ce = \"\\e[4:0m\"\n"
                           "let &t_AU = \"\\e[58:5:%dm\"\n"
                           "hi SpellBad cterm=undercurl ctermul=196\n"
                           "hi SpellCap cterm=undercurl ctermul=33\n");
    std::string text;
    for (int i = 1; i <= 30; ++i)
        text += "line " + std::to_string(i) + ": teh quick brwon fox jumsp ovre the lazy dgo. "
                "another sentense\n";
    dir.write("spell.txt", text);
    e2e::TmuxSession s(hosting(dir, "env TERM=tmux-256color vim -u spell.vim -i NONE spell.txt"));
    ASSERT_TRUE(s.wait_for("line 20: teh")) << s.screen();
    ASSERT_NE(s.screen(true).find("58"), std::string::npos) << "vim drew no underline colour";
    expect_box_gives_back(s);
}

TEST(PingalPrograms, Less)
{
    if (!installed("less"))
        GTEST_SKIP() << "less is not installed";
    ScratchDir dir;
    dir.write("text.txt", numbered_text());
    e2e::TmuxSession s(hosting(dir, "less text.txt"));
    ASSERT_TRUE(s.wait_for("line number 20 of")) << s.screen();
    s.type("/number 1[0-9]\r"); // found text in reverse
    ASSERT_TRUE(s.wait_for("line number 19 of")) << s.screen();
    expect_box_gives_back(s);
}

TEST(PingalPrograms, Htop)
{
    if (!installed("htop"))
        GTEST_SKIP() << "htop is not installed";
    ScratchDir dir;
    // A long delay, so that htop itself does not redraw meanwhile.
    e2e::TmuxSession s(hosting(dir, "htop -d 600"));
    ASSERT_TRUE(s.wait_for("PID")) << s.screen();
    expect_box_gives_back(s);
}

TEST(PingalPrograms, VttestCursorMovementsAndScreenFeatures)
{
    if (!installed("vttest"))
        GTEST_SKIP() << "vttest is not installed";
    ScratchDir dir;
    e2e::TmuxSession s(hosting(dir, "vttest"));
    ASSERT_TRUE(s.wait_for("Enter choice number")) << s.screen();
    expect_box_gives_back(s);
    for (const char* menu : {"1", "2"}) {
        s.type(std::string(menu) + "\r");
        int screens = 0;
        for (;;) {
            // Each screen ends waiting for Return; the menu comes back at the end.
            Look shown = settled_look(s);
            if (shown.cells.find("Enter choice number") != std::string::npos)
                break;
            ASSERT_LT(++screens, 30) << "vttest never came back to its menu";
            SCOPED_TRACE("menu " + std::string(menu) + ", screen " + std::to_string(screens));
            expect_box_gives_back(s);
            s.send_keys({"Enter"});
            for (int i = 0; i < 100 && settled_look(s) == shown; ++i) {
            }
        }
        EXPECT_GE(screens, 5) << "menu " << menu;
    }
}

} // namespace
