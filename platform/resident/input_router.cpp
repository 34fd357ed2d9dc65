// Sorting terminal input. Replies are recognised by their shape before key
// decoding, because some of them look like keys to a decoder (a cursor
// position report is CSI row ; col R, which is also how some terminals
// send F3 with modifiers: those always start with 1).
#include "platform/resident/input_router.h"

#include "platform/host/terminal.h"

namespace pc::resident {

namespace {

constexpr char ESC = '\x1b';
constexpr std::size_t MAX_REPLY = 4096;
// What a terminal sends around pasted text when the child asked for it.
constexpr std::string_view PASTE_START = "\x1b[200~";
constexpr std::string_view PASTE_END = "\x1b[201~";

struct Csi {
    bool complete = false;
    std::size_t length = 0;
    char leader = 0;
    std::string params;
    std::string intermediates;
    char final = 0;
};

// Parses CSI from bytes[0] == ESC, bytes[1] == '['.
Csi parse_csi(std::string_view b)
{
    Csi c;
    std::size_t i = 2;
    if (i < b.size() && (b[i] == '?' || b[i] == '>' || b[i] == '=' || b[i] == '<'))
        c.leader = b[i++];
    for (; i < b.size() && b[i] >= 0x30 && b[i] <= 0x3F; ++i)
        c.params += b[i];
    for (; i < b.size() && b[i] >= 0x20 && b[i] <= 0x2F; ++i)
        c.intermediates += b[i];
    if (i < b.size() && b[i] >= 0x40 && b[i] <= 0x7E) {
        c.final = b[i];
        c.complete = true;
        c.length = i + 1;
    }
    return c;
}

bool is_csi_reply(const Csi& c)
{
    if (c.leader == '<')
        return false; // SGR mouse: a report
    if (c.final == 'y' && c.intermediates == "$")
        return true; // DECRPM
    if (c.leader == '?' || c.leader == '>' || c.leader == '=')
        return c.final == 'c' || c.final == 'n' || c.final == 'R' || c.final == 'u'
               || c.final == 'q';
    if (c.final == 'c' || c.final == 'n' || c.final == 't')
        return true;
    // A cursor position report. F3 with modifiers comes as CSI 1 ; m R in
    // some terminals, so row 1 is left to the key decoder.
    if (c.final == 'R') {
        std::size_t semi = c.params.find(';');
        return semi != std::string::npos && c.params.substr(0, semi) != "1";
    }
    return false;
}

// A string reply: OSC, DCS or APC, ended by BEL or ESC backslash.
std::size_t string_reply_length(std::string_view b, bool* incomplete)
{
    for (std::size_t i = 2; i < b.size() && i < MAX_REPLY; ++i) {
        if (b[i] == '\a')
            return i + 1;
        if (b[i] == ESC) {
            if (i + 1 >= b.size()) {
                if (incomplete)
                    *incomplete = true;
                return 0;
            }
            return b[i + 1] == '\\' ? i + 2 : 0;
        }
    }
    if (incomplete)
        *incomplete = b.size() < MAX_REPLY;
    return 0;
}

} // namespace

std::size_t reply_length(std::string_view b, bool* incomplete)
{
    if (incomplete)
        *incomplete = false;
    if (b.size() < 2 || b[0] != ESC)
        return 0;
    if (b[1] == '[') {
        Csi c = parse_csi(b);
        if (!c.complete) {
            if (incomplete)
                *incomplete = c.length == 0 && b.size() < MAX_REPLY;
            return 0;
        }
        return is_csi_reply(c) ? c.length : 0;
    }
    // ESC ] alone could be Alt-]: only a string with something after the
    // introducer is taken as a reply.
    if ((b[1] == ']' || b[1] == 'P' || b[1] == '_') && b.size() > 2)
        return string_reply_length(b, incomplete);
    return 0;
}

void InputRouter::add(std::string_view bytes, uint64_t now_ms)
{
    if (bytes.empty())
        return;
    pending_.append(bytes);
    since_ = now_ms;
}

std::optional<InputItem> InputRouter::next(uint64_t now_ms)
{
    if (pending_.empty())
        return std::nullopt;
    if (auto mark = paste_mark())
        return mark;
    const bool timed_out = now_ms >= since_ + uint64_t(ESC_WAIT_MS);
    InputItem item;
    item.pasted = in_paste_;
    bool incomplete = false;
    std::size_t n = reply_length(pending_, &incomplete);
    if (n > 0) {
        item.kind = InputItem::Kind::Reply;
    } else {
        Decoded d = decode_key(pending_, timed_out);
        if (d.result == DecodeResult::Partial || (incomplete && !timed_out))
            return std::nullopt;
        n = d.consumed > 0 ? d.consumed : 1;
        if (d.result == DecodeResult::Accepted && d.is_key) {
            item.kind = InputItem::Kind::Key;
            item.key = d.key;
        } else if (d.result == DecodeResult::Accepted) {
            item.kind = InputItem::Kind::Report;
        }
    }
    item.bytes = pending_.substr(0, n);
    pending_.erase(0, n);
    return item;
}

// The marks around a paste are taken before any decoding: what lies
// between them is text, whatever keys it looks like.
std::optional<InputItem> InputRouter::paste_mark()
{
    std::string_view mark = in_paste_ ? PASTE_END : PASTE_START;
    if (!std::string_view(pending_).starts_with(mark))
        return std::nullopt;
    in_paste_ = !in_paste_;
    InputItem item;
    item.bytes = pending_.substr(0, mark.size());
    pending_.erase(0, mark.size());
    return item;
}

int InputRouter::wait_ms(uint64_t now_ms) const
{
    if (pending_.empty())
        return -1;
    uint64_t due = since_ + uint64_t(ESC_WAIT_MS);
    return now_ms >= due ? 0 : int(due - now_ms);
}

} // namespace pc::resident
