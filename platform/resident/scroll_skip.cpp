// Finding output that scrolls away unseen, and what it leaves behind.
//
// What the bytes after the cut must set anew, and why:
// - a printed character: libvterm joins a combining character to the
//   last one printed if the cursor stands right after it, and a repeat
//   (CSI b) repeats it; the first text after the cut is plain ASCII;
// - libvterm's UTF-8 decoders keep a sequence cut short by controls and
//   finish it later, and how they treat a byte depends on how the piece
//   of text it is in begins: the stretch holds no byte above 127, so it
//   leaves them as plain ASCII (what stands for it) does;
// - a single shift (ESC N, ESC O) still waiting: the stretch prints plain
//   ASCII, which takes it, and so does what stands for it;
// - the tracker's own guess at a pending wrap ends at the CR.
#include "platform/resident/scroll_skip.h"

#include <charconv>
#include <vector>

namespace pc::resident {

namespace {

constexpr unsigned char ESC = 0x1B;
constexpr unsigned char BEL = 0x07;
constexpr unsigned char CR = 0x0D;
constexpr unsigned char SO = 0x0E;
constexpr unsigned char SI = 0x0F;

bool is_line_feed(unsigned char b) { return b >= 0x0A && b <= 0x0C; } // LF, VT, FF
bool is_simple_control(unsigned char b)
{
    return (b >= BEL && b <= CR) || b == SO || b == SI; // BEL BS TAB LF VT FF CR
}
bool is_ascii_text(unsigned char b) { return b >= 0x20 && b < 0x7F; }
// Character sets a child may designate with ESC ( x or ESC ) x; none of
// them begins a string or a control sequence.
bool is_charset(unsigned char b)
{
    std::string_view known = "AB012456789<=>CEHKQRYZ`f";
    return known.find(char(b)) != std::string_view::npos;
}
bool is_sgr_parameter(unsigned char b) { return (b >= '0' && b <= '9') || b == ';' || b == ':'; }
// C1 controls written in UTF-8 (CSI, OSC and DCS among them).
bool is_c1_at(std::string_view s, std::size_t at)
{
    return static_cast<unsigned char>(s[at]) == 0xC2 && at + 1 < s.size()
           && static_cast<unsigned char>(s[at + 1]) < 0xA0 && static_cast<unsigned char>(s[at + 1]) >= 0x80;
}

enum class Kind { Text, Control, Sgr, Charset, Other };
struct Item {
    Kind kind;
    std::size_t size;
};

Item item_at(std::string_view s, std::size_t at)
{
    auto b = static_cast<unsigned char>(s[at]);
    if (b == ESC) {
        if (at + 1 < s.size() && s[at + 1] == '[') {
            std::size_t i = at + 2;
            while (i < s.size() && is_sgr_parameter(static_cast<unsigned char>(s[i])))
                ++i;
            if (i < s.size() && s[i] == 'm')
                return {Kind::Sgr, i + 1 - at};
        } else if (at + 2 < s.size() && (s[at + 1] == '(' || s[at + 1] == ')')
                   && is_charset(static_cast<unsigned char>(s[at + 2]))) {
            return {Kind::Charset, 3};
        }
        return {Kind::Other, 1};
    }
    if (b == SO || b == SI)
        return {Kind::Charset, 1};
    if (b < 0x20)
        return {is_simple_control(b) ? Kind::Control : Kind::Other, 1};
    if (b == 0x7F || is_c1_at(s, at))
        return {Kind::Other, 1};
    return {Kind::Text, 1};
}

// Where an escape sequence or string that begins at `at` ends, or npos.
std::size_t end_of_escape(std::string_view s, std::size_t at)
{
    std::size_t i = at + 1;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    if (i < s.size() && s[i] == '[') {
        ++i;
        while (i < s.size() && byte(i) >= 0x30 && byte(i) <= 0x3F)
            ++i;
        while (i < s.size() && byte(i) >= 0x20 && byte(i) <= 0x2F)
            ++i;
        return i < s.size() && byte(i) >= 0x40 && byte(i) <= 0x7E ? i + 1 : std::string_view::npos;
    }
    if (i < s.size() && std::string_view("]PX^_").find(s[i]) != std::string_view::npos) {
        for (++i; i < s.size(); ++i) {
            if (byte(i) == BEL)
                return i + 1;
            if (byte(i) == ESC)
                return i + 1 < s.size() && s[i + 1] == '\\' ? i + 2 : std::string_view::npos;
        }
        return std::string_view::npos;
    }
    while (i < s.size() && byte(i) >= 0x20 && byte(i) <= 0x2F)
        ++i;
    return i < s.size() && byte(i) >= 0x30 && byte(i) <= 0x7E ? i + 1 : std::string_view::npos;
}

int number(std::string_view s)
{
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// An SGR that cannot give the pen renditions beyond libvterm's (which
// take a number of a limited table): no dim, conceal, rapid blink,
// overline, underline style or colour, nor a colour below 16 by index.
bool plain_sgr(std::string_view seq)
{
    std::string_view params = seq.substr(2, seq.size() - 3);
    if (params.find(':') != std::string_view::npos)
        return false;
    std::vector<int> values;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = params.find(';', start);
        values.push_back(number(params.substr(start, end - start)));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        int v = values[i];
        if (v == 2 || v == 6 || v == 8 || v == 53 || v == 58)
            return false;
        if (v == 38 || v == 48) {
            if (i + 2 < values.size() && values[i + 1] == 5 && values[i + 2] >= 16)
                i += 2;
            else if (i + 4 < values.size() && values[i + 1] == 2)
                i += 4;
            else
                return false;
        }
    }
    return true;
}

} // namespace

std::size_t ScrollSkip::run_start(std::string_view batch)
{
    std::size_t i = batch.size();
    while (i > 0) {
        std::size_t at = i - 1;
        auto b = static_cast<unsigned char>(batch[at]);
        if (b == ESC) {
            if (item_at(batch, at).kind != Kind::Other) {
                i = at;
                continue;
            }
            std::size_t end = end_of_escape(batch, at);
            return end == std::string_view::npos ? batch.size() : end;
        }
        if (b < 0x20 && !is_simple_control(b) && b != SO && b != SI)
            return i;
        if (b == 0x7F || (at > 0 && is_c1_at(batch, at - 1)))
            return batch.size();
        i = at;
    }
    return 0;
}

std::optional<SkipPlan> ScrollSkip::plan(std::string_view run, int rows, std::size_t free_tags, bool pen_plain)
{
    // The latest CR with enough line feeds after it.
    const long needed = 2L * rows - 1;
    std::size_t cut = std::string_view::npos;
    long feeds = 0;
    for (std::size_t i = run.size(); i-- > 0;) {
        auto b = static_cast<unsigned char>(run[i]);
        if (is_line_feed(b)) {
            ++feeds;
        } else if (b == CR && feeds >= needed) {
            cut = i;
            break;
        }
    }

    bool ascii_before = false;
    bool high_before = false;
    bool text_after = false;
    bool ascii_first_after = false;
    bool renditions = !pen_plain; // from here on, a pen may need a number
    std::size_t numbered = 0;
    std::string carried;
    for (std::size_t at = 0; at < run.size();) {
        Item item = item_at(run, at);
        std::string_view bytes = run.substr(at, item.size);
        auto b = static_cast<unsigned char>(run[at]);
        switch (item.kind) {
        case Kind::Text:
            if (at < cut) {
                ascii_before = ascii_before || is_ascii_text(b);
                high_before = high_before || b >= 0x80;
            } else if (!text_after) {
                text_after = true;
                ascii_first_after = is_ascii_text(b);
            }
            break;
        case Kind::Control:
            break;
        case Kind::Sgr:
        case Kind::Charset:
            renditions = renditions || item.kind == Kind::Charset || !plain_sgr(bytes);
            numbered += renditions ? 1 : 0;
            if (at < cut)
                carried += bytes;
            break;
        case Kind::Other:
            return std::nullopt; // not a run after all
        }
        at += item.size;
    }
    if (cut == std::string_view::npos || cut == 0 || !ascii_before || high_before || !ascii_first_after
        || numbered > free_tags)
        return std::nullopt;
    carried += ' '; // takes a waiting single shift
    return SkipPlan{cut, std::move(carried)};
}

} // namespace pc::resident
