// The child's output followed with libvterm's own parser rules (controls
// inside a sequence are carried out and the sequence goes on; ESC, CAN and
// SUB end it; a byte above 127 is dropped inside an escape and ends a
// CSI; ESC ] and ESC P begin strings, also after intermediates, and ESC
// with intermediates then [ begins a CSI), so that both always agree on
// where a sequence starts and ends. Text and sequences that need
// no change pass through as they are; a control sequence is held until its
// final byte, as it may have to be rewritten.
#include "platform/resident/terminal_shadow.h"

#include <algorithm>
#include <charconv>

namespace pc::resident {

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t BEL = 0x07;
constexpr uint8_t CAN = 0x18;
constexpr uint8_t SUB = 0x1A;
constexpr uint8_t SO = 0x0E;
constexpr uint8_t SI = 0x0F;
constexpr std::size_t MAX_ARGUMENTS = 16; // libvterm 0.1.4's limit

bool is_final(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool ends_abruptly(uint8_t b) { return b == CAN || b == SUB; }

int number(std::string_view s, int fallback = 0)
{
    int v = fallback;
    if (s.empty())
        return fallback;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() ? v : fallback;
}

// "38;5;1:2" -> {{"38"}, {"5"}, {"1", "2"}}
std::vector<std::vector<std::string_view>> groups_of(std::string_view params)
{
    std::vector<std::vector<std::string_view>> groups;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = params.find(';', start);
        std::string_view group = params.substr(start, end == std::string_view::npos ? end : end - start);
        std::vector<std::string_view> subs;
        std::size_t s = 0;
        for (;;) {
            std::size_t e = group.find(':', s);
            subs.push_back(group.substr(s, e == std::string_view::npos ? e : e - s));
            if (e == std::string_view::npos)
                break;
            s = e + 1;
        }
        groups.push_back(std::move(subs));
        if (end == std::string_view::npos)
            return groups;
        start = end + 1;
    }
}

std::string joined(const std::vector<std::string_view>& parts, char sep, std::size_t from = 0)
{
    std::string out;
    for (std::size_t i = from; i < parts.size(); ++i) {
        if (i > from)
            out += sep;
        out += parts[i];
    }
    return out;
}

// Writes SGR parameter groups as sequences of at most 16 arguments each,
// never splitting a group.
void write_sgr(const std::vector<std::string>& groups, std::string& out)
{
    std::size_t i = 0;
    while (i < groups.size()) {
        std::string seq = "\x1b[";
        std::size_t args = 0;
        bool first = true;
        while (i < groups.size()) {
            std::size_t n = std::size_t(std::count(groups[i].begin(), groups[i].end(), ';')) + 1;
            if (!first && args + n > MAX_ARGUMENTS)
                break;
            if (!first)
                seq += ';';
            seq += groups[i];
            args += n;
            first = false;
            ++i;
        }
        out += seq;
        out += 'm';
    }
}

} // namespace

PenExtras TerminalShadow::extras_of(const Pen& pen)
{
    const Rendition& r = pen.rendition;
    PenExtras e;
    auto add = [&e](std::string_view p) {
        if (!e.sgr.empty())
            e.sgr += ';';
        e.sgr += p;
    };
    if (r.dim)
        add("2");
    if (r.rapid_blink)
        add("6");
    if (r.conceal)
        add("8");
    if (r.overline)
        add("53");
    if (r.underline_style >= 3)
        add("4:" + std::to_string(r.underline_style));
    if (!r.underline_colour.empty())
        add(r.underline_colour);
    e.fg_256 = r.fg_256;
    e.bg_256 = r.bg_256;
    const Charsets& c = pen.charsets;
    e.dec_graphics = (c.gl ? c.g1 : c.g0) == '0';
    return e;
}

void TerminalShadow::filter(std::string_view bytes, std::string& out)
{
    out.reserve(out.size() + bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (state_ == State::Ground) {
            // Plain text in one piece.
            std::size_t stop = bytes.find_first_of("\x1b\xc2\x0e\x0f", i);
            std::size_t end = stop == std::string_view::npos ? bytes.size() : stop;
            out.append(bytes.substr(i, end - i));
            i = end;
            if (i == bytes.size())
                break;
        }
        step(bytes[i], out);
        ++i;
        if (retag_ && state_ == State::Ground)
            retag(out);
    }
}

// The character set in use is part of what a cell keeps: its number is
// given to libvterm once the sequence that changed it has ended.
void TerminalShadow::retag(std::string& out)
{
    retag_ = false;
    uint8_t tag = tag_for(extras_of(pen_));
    if (tag == pen_.tag)
        return;
    pen_.tag = tag;
    out += "\x1b[" + std::to_string(10 + tag) + "m";
}

void TerminalShadow::step(char ch, std::string& out)
{
    auto b = static_cast<uint8_t>(ch);
    switch (state_) {
    case State::Ground:
        step_ground(b, ch, out);
        return;
    case State::LeadC2:
        state_ = State::Ground;
        if (b == 0x9B) { // U+009B: CSI
            begin_escape("\xc2\x9b");
            state_ = State::Csi;
            return;
        }
        out += '\xc2';
        if (b == 0x90 || b == 0x9D) {
            out += ch; // DCS, OSC
            state_ = State::String;
        } else if (b >= 0x80 && b <= 0xBF) {
            out += ch;
        } else {
            step_ground(b, ch, out);
        }
        return;
    case State::Escape:
    case State::EscIntermediate:
        step_escape(b, ch, out);
        return;
    case State::Csi:
        step_csi(b, ch, out);
        return;
    case State::String:
        if (b == ESC) {
            state_ = State::StringEscape;
            return;
        }
        out += ch;
        if (b == BEL || ends_abruptly(b))
            state_ = State::Ground;
        return;
    case State::StringEscape:
        if (b == '\\') {
            out += "\x1b\\";
            state_ = State::Ground;
            return;
        }
        // Any other escape ends the string and begins anew.
        begin_escape("\x1b");
        state_ = State::Escape;
        step_escape(b, ch, out);
        return;
    }
}

void TerminalShadow::step_ground(uint8_t b, char ch, std::string& out)
{
    if (b == ESC) {
        begin_escape("\x1b");
        state_ = State::Escape;
    } else if (b == 0xC2) {
        state_ = State::LeadC2; // perhaps a C1 control in UTF-8
    } else {
        out += ch;
        control(b);
    }
}

void TerminalShadow::step_escape(uint8_t b, char ch, std::string& out)
{
    // libvterm forgets the intermediates of ESC ( [ and the like and reads
    // on as a CSI or a string.
    if (b == '[') {
        seq_ += ch;
        intermediates_.clear();
        state_ = State::Csi;
    } else if (b == ']' || b == 'P') {
        out += seq_;
        out += ch;
        state_ = State::String;
    } else if (b >= 0x20 && b <= 0x2F) {
        seq_ += ch;
        intermediates_ += ch;
        state_ = State::EscIntermediate;
    } else if (b >= 0x30 && b <= 0x7E) {
        seq_ += ch;
        out += seq_;
        state_ = State::Ground;
        end_escape(b, out);
    } else if (b == ESC) {
        out += seq_; // abandoned, as libvterm abandons it
        begin_escape("\x1b");
        state_ = State::Escape;
    } else if (ends_abruptly(b)) {
        out += seq_;
        out += ch;
        state_ = State::Ground;
    } else {
        seq_ += ch;
        control(b); // carried out; the escape goes on
    }
}

void TerminalShadow::step_csi(uint8_t b, char ch, std::string& out)
{
    if (b >= 0x80) {
        // libvterm leaves the sequence and takes the byte as text.
        out += seq_;
        state_ = State::Ground;
        step_ground(b, ch, out);
    } else if (b == ESC) {
        out += seq_;
        begin_escape("\x1b");
        state_ = State::Escape;
    } else if (ends_abruptly(b)) {
        out += seq_;
        out += ch;
        state_ = State::Ground;
    } else if (is_final(b)) {
        seq_ += ch;
        state_ = State::Ground;
        end_csi(b, out);
    } else if (b >= 0x20 && b <= 0x3F) {
        seq_ += ch;
        if (b >= 0x3C && params_.empty() && intermediates_.empty() && leader_ == 0)
            leader_ = char(b);
        else if (b >= 0x30)
            params_ += ch;
        else
            intermediates_ += ch;
    } else {
        seq_ += ch;
        if (b < 0x20) {
            controls_ += ch;
            control(b);
        }
    }
}

void TerminalShadow::begin_escape(std::string_view introducer)
{
    seq_.assign(introducer);
    controls_.clear();
    params_.clear();
    intermediates_.clear();
    leader_ = 0;
}

void TerminalShadow::control(uint8_t b)
{
    if (b == SO)
        pen_.charsets.gl = 1;
    else if (b == SI)
        pen_.charsets.gl = 0;
    else
        return;
    retag_ = true;
}

void TerminalShadow::end_escape(uint8_t final, std::string& out)
{
    if (intermediates_.empty()) {
        if (final == '7') {
            save();
        } else if (final == '8') {
            restore(out);
        } else if (final == 'c') {
            reset();
        }
        return;
    }
    if (intermediates_ == "(")
        pen_.charsets.g0 = char(final);
    else if (intermediates_ == ")")
        pen_.charsets.g1 = char(final);
    retag_ = true;
}

void TerminalShadow::end_csi(uint8_t final, std::string& out)
{
    if (leader_ == 0 && intermediates_.empty()) {
        switch (final) {
        case 'm':
            rewrite_sgr(out);
            return;
        case 'h':
        case 'l':
            for (const auto& g : groups_of(params_))
                if (g.size() == 1 && number(g[0]) == 4)
                    insert_ = final == 'h';
            break;
        case 's':
            if (params_.empty()) {
                // Terminals save the cursor here; libvterm 0.1.4 takes it
                // for a margin setting.
                save();
                out += controls_;
                out += "\x1b" "7";
                return;
            }
            break;
        case 'u':
            if (params_.empty()) {
                out += controls_;
                out += "\x1b" "8"; // nor does it take this for a restore
                restore(out);
                return;
            }
            break;
        default:
            break;
        }
    } else if (leader_ == '?' && intermediates_.empty() && (final == 'h' || final == 'l')) {
        rewrite_dec_modes(final, out);
        return;
    } else if (leader_ == 0 && intermediates_ == "!" && final == 'p') {
        // DECSTR: a soft reset, pen and character sets included.
        insert_ = false;
        pen_ = Pen{};
    }
    out += seq_;
}

void TerminalShadow::rewrite_dec_modes(uint8_t final, std::string& out)
{
    bool changed = false;
    bool restores = false;
    std::string params;
    for (const auto& g : groups_of(params_)) {
        std::string p = joined(g, ':');
        int mode = g.size() == 1 ? number(g[0], -1) : -1;
        if (mode == 47) {
            p = "1047";
            changed = true;
        } else if (mode == 1048 || mode == 1049) {
            if (final == 'h')
                save();
            else
                restores = true;
        }
        if (!params.empty())
            params += ';';
        params += p;
    }
    if (changed) {
        out += controls_;
        out += "\x1b[?" + params + char(final);
    } else {
        out += seq_;
    }
    if (restores)
        restore(out);
}

void TerminalShadow::rewrite_sgr(std::string& out)
{
    Rendition& r = pen_.rendition;
    std::vector<std::string> to_vterm;
    bool reset_seen = false;
    auto groups = groups_of(params_);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto& g = groups[i];
        int v = number(g[0]);
        if (g.size() > 1) {
            // Colon form: one group holds the whole attribute.
            if (v == 4) {
                int style = number(g[1]);
                r.underline_style = style;
                to_vterm.push_back(style == 0 ? "24" : style == 2 ? "21" : "4");
            } else if (v == 38 || v == 48 || v == 58) {
                int kind = number(g[1]);
                std::string colour;
                bool low_index = false;
                if (kind == 5 && g.size() >= 3) {
                    colour = "5;" + std::string(g[2]);
                    low_index = number(g[2]) < 16;
                } else if (kind == 2 && g.size() >= 6) {
                    colour = "2;" + joined(g, ';', 3);
                } else if (kind == 2 && g.size() == 5) {
                    colour = "2;" + joined(g, ';', 2);
                }
                if (v == 58) {
                    r.underline_colour = joined(g, ':');
                } else if (!colour.empty()) {
                    to_vterm.push_back(std::to_string(v) + ";" + colour);
                    (v == 38 ? r.fg_256 : r.bg_256) = low_index;
                }
            }
            continue;
        }
        switch (v) {
        case 0:
            r = Rendition{};
            reset_seen = true;
            to_vterm.clear(); // what came before is undone
            to_vterm.push_back("0");
            break;
        case 2: r.dim = true; break;
        case 6: r.rapid_blink = true; break;
        case 8: r.conceal = true; break;
        case 28: r.conceal = false; break;
        case 53: r.overline = true; break;
        case 55: r.overline = false; break;
        case 59: r.underline_colour.clear(); break;
        case 22:
            r.dim = false;
            to_vterm.push_back("22");
            break;
        case 24:
            r.underline_style = 0;
            to_vterm.push_back("24");
            break;
        case 25:
            r.rapid_blink = false;
            to_vterm.push_back("25");
            break;
        case 4:
        case 21:
            r.underline_style = 0;
            to_vterm.push_back(std::to_string(v));
            break;
        case 38:
        case 48:
        case 58: {
            // Semicolon form: the colour takes the next groups.
            std::string spelled = std::to_string(v);
            bool low_index = false;
            std::size_t take = 0;
            if (i + 2 < groups.size() && number(groups[i + 1][0]) == 5) {
                take = 2;
                low_index = number(groups[i + 2][0]) < 16;
            } else if (i + 4 < groups.size() && number(groups[i + 1][0]) == 2) {
                take = 4;
            } else {
                i = groups.size(); // malformed: the rest is not understood
                break;
            }
            for (std::size_t k = 1; k <= take; ++k)
                spelled += ";" + std::string(groups[i + k][0]);
            i += take;
            if (v == 58) {
                r.underline_colour = spelled;
            } else {
                to_vterm.push_back(spelled);
                (v == 38 ? r.fg_256 : r.bg_256) = low_index;
            }
            break;
        }
        default:
            if ((v >= 30 && v <= 37) || v == 39 || (v >= 90 && v <= 97))
                r.fg_256 = false;
            if ((v >= 40 && v <= 47) || v == 49 || (v >= 100 && v <= 107))
                r.bg_256 = false;
            if ((v >= 1 && v <= 9) || (v >= 21 && v <= 29) || (v >= 30 && v <= 49)
                || (v >= 90 && v <= 97) || (v >= 100 && v <= 107))
                to_vterm.push_back(std::to_string(v));
            break; // fonts (10-19) and what libvterm ignores are left out
        }
    }
    uint8_t tag = tag_for(extras_of(pen_));
    if (tag != pen_.tag || (reset_seen && tag != 0))
        to_vterm.push_back(std::to_string(10 + tag));
    pen_.tag = tag;
    out += controls_;
    write_sgr(to_vterm, out);
}

std::size_t TerminalShadow::free_tags() const
{
    return std::size_t(std::count_if(table_.begin() + 1, table_.end(), [](const PenExtras& e) { return e.empty(); }));
}

uint8_t TerminalShadow::tag_for(const PenExtras& e)
{
    if (e.empty())
        return 0;
    ++uses_;
    for (uint8_t t = 1; t < EXTRAS_SLOTS; ++t) {
        if (table_[t] == e) {
            last_used_[t] = uses_;
            return t;
        }
    }
    auto take = [&](uint8_t t) {
        table_[t] = e;
        last_used_[t] = uses_;
        return t;
    };
    for (uint8_t t = 1; t < EXTRAS_SLOTS; ++t)
        if (table_[t].empty())
            return take(t);
    // Every number taken: one no cell carries any more, else the one
    // longest unused (cells that still carry it take the new extras).
    std::vector<bool> in_use = scan_ ? scan_() : std::vector<bool>{};
    in_use.resize(EXTRAS_SLOTS, true);
    in_use[pen_.tag] = true;
    in_use[saved_.tag] = true;
    uint8_t oldest = 1;
    for (uint8_t t = 1; t < EXTRAS_SLOTS; ++t) {
        if (!in_use[t])
            return take(t);
        if (last_used_[t] < last_used_[oldest])
            oldest = t;
    }
    return take(oldest);
}

void TerminalShadow::save()
{
    saved_ = pen_;
}

void TerminalShadow::restore(std::string& out)
{
    pen_ = saved_;
    // libvterm brings back the pen (and with it the font number) but not
    // the character sets.
    out += "\x1b(";
    out += pen_.charsets.g0;
    out += "\x1b)";
    out += pen_.charsets.g1;
    out += char(pen_.charsets.gl ? SO : SI);
}

void TerminalShadow::reset()
{
    insert_ = false;
    pen_ = Pen{};
    saved_ = Pen{};
}

} // namespace pc::resident
