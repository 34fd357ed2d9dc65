// Terminal bytes of a desktop notification.
#include "platform/resident/desktop_notice.h"

#include "platform/host/cp437.h"

namespace pc::resident {

namespace {

constexpr char ESC = '\x1b';
constexpr char BEL = '\x07';
// Far more than an alarm's line; a terminal need not take more.
constexpr std::size_t TEXT_MAX = 200;

// Printable text only: a control character inside the sequence would end
// it early and let the rest reach the terminal as commands.
std::string printable(std::string_view cp437, bool utf8, bool semicolons)
{
    std::string out;
    for (char c : cp437.substr(0, TEXT_MAX)) {
        auto ch = static_cast<uint8_t>(c);
        if (ch < 0x20 || ch == 0x7F)
            out += ' ';
        else if (ch == ';' && !semicolons)
            out += ','; // it would end the title's field
        else if (ch < 0x80)
            out += c;
        else if (utf8)
            out += cp437_to_utf8(ch);
        else
            out += cp437_to_ascii(ch);
    }
    return out;
}

std::string osc(std::string_view text)
{
    return std::string{ESC, ']'} + std::string(text) + BEL;
}

// tmux passes a DCS "tmux;" on with every ESC inside doubled.
std::string through_tmux(std::string_view sequence)
{
    std::string out{ESC, 'P'};
    out += "tmux;";
    for (char c : sequence) {
        if (c == ESC)
            out += ESC;
        out += c;
    }
    out += ESC;
    out += '\\';
    return out;
}

} // namespace

NoticeRoute notice_route(const char* term, const char* tmux)
{
    if (tmux && *tmux)
        return NoticeRoute::Tmux;
    if (term && std::string_view(term) == "linux")
        return NoticeRoute::None;
    return NoticeRoute::Direct;
}

NoticeForms notice_forms(const char* setting)
{
    std::string_view s = setting ? setting : "";
    if (s == "777")
        return {true, false};
    if (s == "9")
        return {false, true};
    if (s == "none" || s == "off")
        return {false, false};
    return {};
}

std::string desktop_notice(NoticeRoute route, NoticeForms forms, std::string_view title,
                           std::string_view body, bool utf8)
{
    if (route == NoticeRoute::None)
        return {};
    std::string shown_title = printable(title, utf8, false);
    std::string shown_body = printable(body, utf8, true);
    std::string out;
    auto add = [&](const std::string& sequence) {
        out += route == NoticeRoute::Tmux ? through_tmux(sequence) : sequence;
    };
    if (forms.osc777)
        add(osc("777;notify;" + shown_title + ";" + shown_body));
    if (forms.osc9)
        add(osc("9;" + shown_body));
    return out;
}

} // namespace pc::resident
