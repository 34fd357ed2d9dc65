// Desktop notifications through the terminal: the sequences for each kind
// of terminal, and text that can never end a sequence early.
#include <gtest/gtest.h>

#include "platform/resident/desktop_notice.h"

namespace {

using namespace pc::resident;

TEST(DesktopNotice, RouteFromTheTerminal)
{
    EXPECT_EQ(notice_route("xterm-256color", nullptr), NoticeRoute::Direct);
    EXPECT_EQ(notice_route("screen", "/tmp/tmux-0/default,1,0"), NoticeRoute::Tmux);
    EXPECT_EQ(notice_route("linux", nullptr), NoticeRoute::None);
    EXPECT_EQ(notice_route(nullptr, ""), NoticeRoute::Direct);
}

TEST(DesktopNotice, BytesForEachRouteAndForm)
{
    struct Case {
        NoticeRoute route;
        const char* forms;
        std::string bytes;
    };
    const Case cases[] = {
        {NoticeRoute::Direct, nullptr,
         "\x1b]777;notify;Pingal;9:30A  Call\x07\x1b]9;9:30A  Call\x07"},
        {NoticeRoute::Direct, "777", "\x1b]777;notify;Pingal;9:30A  Call\x07"},
        {NoticeRoute::Direct, "9", "\x1b]9;9:30A  Call\x07"},
        {NoticeRoute::Direct, "none", ""},
        {NoticeRoute::None, nullptr, ""},
        // tmux passes it on with each ESC doubled.
        {NoticeRoute::Tmux, "9", "\x1bPtmux;\x1b\x1b]9;9:30A  Call\x07\x1b\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktop_notice(c.route, notice_forms(c.forms), "Pingal", "9:30A  Call", true),
                  c.bytes)
            << (c.forms ? c.forms : "both");
}

TEST(DesktopNotice, TextCannotEndTheSequence)
{
    // Another program's table may hold anything: ESC, BEL, newlines, C1.
    std::string body = "a\x1b\\b\x07" "c\nd\x9c" "e;f\x7f";
    std::string out = desktop_notice(NoticeRoute::Direct, notice_forms("777"), "T;x", body, true);
    EXPECT_EQ(out, "\x1b]777;notify;T,x;a \\b c d\xc2\xa3" "e;f \x07");
    std::string ascii = desktop_notice(NoticeRoute::Direct, notice_forms("9"), "", "\x82t\x9c", false);
    EXPECT_EQ(ascii, "\x1b]9;etL\x07");
}

} // namespace
