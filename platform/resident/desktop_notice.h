// A desktop notification asked of the terminal: OSC 777 ("notify;TITLE;BODY")
// and OSC 9 ("BODY"), which many terminal emulators show on the desktop.
// Inside tmux both travel in its passthrough form to the outer terminal;
// the Linux console gets nothing, as it would print them as text. The
// bytes are written between two of the child's sequences, never inside one.
#pragma once

#include <string>
#include <string_view>

namespace pc::resident {

enum class NoticeRoute {
    None,   // a terminal that would show the sequences as text
    Direct, // straight to the terminal
    Tmux,   // wrapped for tmux's passthrough to the outer terminal
};

struct NoticeForms {
    bool osc777 = true;
    bool osc9 = true;
};

// From TERM and TMUX as the program found them.
NoticeRoute notice_route(const char* term, const char* tmux);
// From a setting naming the forms: "777", "9", "none" (or "off"); any
// other value, or none, gives both.
NoticeForms notice_forms(const char* setting);

// The bytes for one notification. Title and body are code page 437 text:
// control characters become blanks, the rest UTF-8 (or ASCII stand-ins).
std::string desktop_notice(NoticeRoute route, NoticeForms forms, std::string_view title,
                           std::string_view body, bool utf8);

} // namespace pc::resident
