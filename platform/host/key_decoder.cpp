// Terminal key decoder: byte sequences from xterm, tmux/screen, rxvt, kitty
// and the Linux console, turned into the key words a PC keyboard BIOS
// would have put in its buffer for the same key.
//
// Decoding goes in two steps. The bytes are first parsed into a key press:
// a named key (F1, Home, ...) or a character, with Shift/Ctrl/Alt. The press
// is then looked up in the BIOS tables, which know that Alt-1 is 7800 and
// Ctrl-PgUp 8400. Keeping the two apart lets every terminal form share one
// set of BIOS rules.
#include "platform/host/key_decoder.h"

#include "platform/host/cp437.h"
#include "platform/keyboard.h"

#include <array>
#include <optional>

namespace pc {

namespace {

constexpr char ESC = '\x1b';

// Longest control sequence we wait for before calling it garbage, so a
// stray ESC [ cannot swallow the input for good.
constexpr std::size_t MAX_SEQUENCE = 32;

struct Mods {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

// The modifier parameter of xterm and kitty: 1 + a bit mask of
// Shift 1, Alt 2, Ctrl 4 and Meta 8 (taken as Alt).
Mods mods_from_param(int param)
{
    int bits = param > 0 ? param - 1 : 0;
    return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

Mods merge(Mods a, Mods b)
{
    return {a.shift || b.shift, a.alt || b.alt, a.ctrl || b.ctrl};
}

uint8_t shift_bits(Mods m)
{
    uint8_t bits = 0;
    if (m.shift)
        bits |= shift::LEFT_SHIFT;
    if (m.ctrl)
        bits |= shift::CTRL;
    if (m.alt)
        bits |= shift::ALT;
    return bits;
}

// ---- BIOS tables --------------------------------------------------------

enum class Named : uint8_t {
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Home, Up, PgUp, Left, Begin, Right, End, Down, PgDn, Ins, Del,
    Enter, Esc, Backspace, Tab,
};

// Words of the enhanced keyboard BIOS, one column per modifier. The BIOS
// looks at Alt first, then Ctrl, then Shift; 0 means the BIOS gives nothing.
struct NamedWords {
    uint16_t plain, shifted, ctrl, alt;
};

constexpr std::array<NamedWords, 27> NAMED_WORDS = {{
    {0x3B00, 0x5400, 0x5E00, 0x6800}, // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00},
    {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000},
    {0x4400, 0x5D00, 0x6700, 0x7100}, // F10
    {0x8500, 0x8700, 0x8900, 0x8B00}, // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00}, // F12
    {0x4700, 0x4700, 0x7700, 0x9700}, // Home
    {0x4800, 0x4800, 0x8D00, 0x9800}, // Up
    {0x4900, 0x4900, 0x8400, 0x9900}, // PgUp
    {0x4B00, 0x4B00, 0x7300, 0x9B00}, // Left
    {0x4C00, 0x4C00, 0x8F00, 0x0000}, // Begin (keypad 5)
    {0x4D00, 0x4D00, 0x7400, 0x9D00}, // Right
    {0x4F00, 0x4F00, 0x7500, 0x9F00}, // End
    {0x5000, 0x5000, 0x9100, 0xA000}, // Down
    {0x5100, 0x5100, 0x7600, 0xA100}, // PgDn
    {0x5200, 0x5200, 0x9200, 0xA200}, // Ins
    {0x5300, 0x5300, 0x9300, 0xA300}, // Del
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}, // Enter
    {0x011B, 0x011B, 0x011B, 0x0100}, // Esc
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00}, // Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500}, // Tab
}};

std::optional<KeyEvent> named_event(Named key, Mods m)
{
    const NamedWords& w = NAMED_WORDS[std::size_t(key)];
    uint16_t word = m.alt ? w.alt : m.ctrl ? w.ctrl : m.shift ? w.shifted : w.plain;
    if (word == 0)
        return std::nullopt;
    return KeyEvent{word, shift_bits(m)};
}

// A key of the US main keyboard: its character, the character with Shift,
// and its scan code.
struct CharKey {
    char base, shifted;
    uint8_t scan;
};

constexpr CharKey US_KEYS[] = {
    {'1', '!', 0x02}, {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05},
    {'5', '%', 0x06}, {'6', '^', 0x07}, {'7', '&', 0x08}, {'8', '*', 0x09},
    {'9', '(', 0x0A}, {'0', ')', 0x0B}, {'-', '_', 0x0C}, {'=', '+', 0x0D},
    {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12}, {'r', 'R', 0x13},
    {'t', 'T', 0x14}, {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19}, {'[', '{', 0x1A}, {']', '}', 0x1B},
    {'a', 'A', 0x1E}, {'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21},
    {'g', 'G', 0x22}, {'h', 'H', 0x23}, {'j', 'J', 0x24}, {'k', 'K', 0x25},
    {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28}, {'`', '~', 0x29},
    {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30}, {'n', 'N', 0x31}, {'m', 'M', 0x32},
    {',', '<', 0x33}, {'.', '>', 0x34}, {'/', '?', 0x35}, {' ', ' ', 0x39},
};

const CharKey* find_char_key(char32_t ch)
{
    for (const CharKey& k : US_KEYS) {
        if (char32_t(k.base) == ch || char32_t(k.shifted) == ch)
            return &k;
    }
    return nullptr;
}

bool is_letter(const CharKey& k)
{
    return k.base >= 'a' && k.base <= 'z';
}

// Ctrl with a key that is not a letter: the few the BIOS knows.
struct CtrlWord {
    char base;
    uint16_t word;
};
constexpr CtrlWord CTRL_SPECIALS[] = {
    {'[', 0x1A1B}, {']', 0x1B1D}, {'\\', 0x2B1C}, {'2', 0x0300},
    {'6', 0x071E}, {'-', 0x0C1F}, {' ', 0x3920},
};

std::optional<uint16_t> ctrl_char_word(const CharKey& k)
{
    if (is_letter(k))
        return uint16_t(k.scan << 8 | (k.shifted - 0x40));
    for (const CtrlWord& c : CTRL_SPECIALS) {
        if (c.base == k.base)
            return c.word;
    }
    return std::nullopt;
}

uint16_t alt_char_word(const CharKey& k)
{
    if (k.base == ' ')
        return 0x3920;
    if (k.scan >= 0x02 && k.scan <= 0x0D) // the top row has its own Alt codes
        return uint16_t((k.scan + 0x76) << 8);
    return uint16_t(k.scan << 8);
}

std::optional<KeyEvent> char_event(const CharKey& k, char32_t ch, Mods m)
{
    // Shift may come as a modifier (kitty sends 'a' with Shift) or already
    // applied (xterm sends 'A'); either way it is the shifted character.
    if (k.shifted != k.base && char32_t(k.shifted) == ch)
        m.shift = true;
    if (m.alt)
        return KeyEvent{alt_char_word(k), shift_bits(m)};
    if (m.ctrl) {
        auto word = ctrl_char_word(k);
        if (!word)
            return std::nullopt;
        return KeyEvent{*word, shift_bits(m)};
    }
    char typed = m.shift ? k.shifted : k.base;
    return KeyEvent{uint16_t(k.scan << 8 | uint8_t(typed)), shift_bits(m)};
}

// ---- Key presses --------------------------------------------------------

// What the bytes said was pressed, before the BIOS tables are applied.
struct Press {
    enum class Kind : uint8_t { Named, Char, Word } kind = Kind::Word;
    Named key = Named::Esc;
    char32_t ch = 0;   // Kind::Char: an ASCII character
    uint16_t word = 0; // Kind::Word: a finished key word (keypad, CP437 glyph)
    Mods mods;
};

Press named(Named key, Mods m = {})
{
    Press p;
    p.kind = Press::Kind::Named;
    p.key = key;
    p.mods = m;
    return p;
}

Press character(char32_t ch, Mods m = {})
{
    Press p;
    p.kind = Press::Kind::Char;
    p.ch = ch;
    p.mods = m;
    return p;
}

Press fixed_word(uint16_t word, Mods m = {})
{
    Press p;
    p.word = word;
    p.mods = m;
    return p;
}

Press with_alt(Press p)
{
    p.mods.alt = true;
    return p;
}

std::optional<KeyEvent> to_event(const Press& p)
{
    switch (p.kind) {
    case Press::Kind::Named:
        return named_event(p.key, p.mods);
    case Press::Kind::Char:
        if (const CharKey* k = find_char_key(p.ch))
            return char_event(*k, p.ch, p.mods);
        return std::nullopt;
    case Press::Kind::Word:
        break;
    }
    return KeyEvent{p.word, shift_bits(p.mods)};
}

// The outcome of parsing: a press, a report to drop, or nothing usable.
struct Parse {
    DecodeResult result = DecodeResult::Rejected;
    std::size_t consumed = 0;
    std::optional<Press> press; // empty on an accepted report
};

Parse partial()
{
    return {DecodeResult::Partial, 0, std::nullopt};
}

Parse rejected(std::size_t n)
{
    return {DecodeResult::Rejected, n, std::nullopt};
}

Parse accepted(Press p, std::size_t n)
{
    return {DecodeResult::Accepted, n, p};
}

Parse accepted(std::optional<Press> p, std::size_t n)
{
    if (!p)
        return rejected(n);
    return {DecodeResult::Accepted, n, p};
}

Parse report(std::size_t n)
{
    return {DecodeResult::Accepted, n, std::nullopt};
}

// ---- Single bytes and UTF-8 ---------------------------------------------

// A byte below 128 as the key that sends it. Control codes are Ctrl with
// the key whose character is 64 above (Ctrl-A is 1), except the four keys
// that have their own codes; DEL is what most terminals send for Backspace.
Press byte_press(uint8_t b)
{
    const Mods ctrl{false, false, true};
    switch (b) {
    case 0x08:
    case 0x7F:
        return named(Named::Backspace);
    case 0x09:
        return named(Named::Tab);
    case 0x0D:
        return named(Named::Enter);
    case 0x1B:
        return named(Named::Esc);
    case 0x00:
        return character('2', ctrl);
    case 0x1C:
        return character('\\', ctrl);
    case 0x1D:
        return character(']', ctrl);
    case 0x1E:
        return character('6', ctrl);
    case 0x1F:
        return character('-', ctrl);
    default:
        break;
    }
    if (b < 0x20)
        return character(char32_t('a' + b - 1), ctrl);
    return character(b);
}

struct Utf8 {
    enum class State : uint8_t { Ok, Short, Bad } state = State::Bad;
    char32_t cp = 0;
    std::size_t length = 1;
};

std::size_t utf8_length(uint8_t lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool is_continuation(char c)
{
    return (uint8_t(c) & 0xC0) == 0x80;
}

bool in_unicode_range(char32_t cp, std::size_t length)
{
    static constexpr char32_t LOWEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < LOWEST[length] || cp > 0x10FFFF)
        return false;
    return cp < 0xD800 || cp > 0xDFFF;
}

Utf8 decode_utf8(std::string_view b)
{
    std::size_t length = utf8_length(uint8_t(b[0]));
    if (length == 0)
        return {};
    char32_t cp = uint8_t(b[0]) & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= b.size())
            return {Utf8::State::Short, 0, b.size()};
        if (!is_continuation(b[i]))
            return {Utf8::State::Bad, 0, i};
        cp = cp << 6 | (uint8_t(b[i]) & 0x3F);
    }
    if (!in_unicode_range(cp, length))
        return {Utf8::State::Bad, 0, length};
    return {Utf8::State::Ok, cp, length};
}

Parse parse_plain(std::string_view b, bool at_timeout)
{
    auto lead = uint8_t(b[0]);
    if (lead < 0x80)
        return accepted(byte_press(lead), 1);
    Utf8 u = decode_utf8(b);
    if (u.state == Utf8::State::Short)
        return at_timeout ? rejected(u.length) : partial();
    if (u.state == Utf8::State::Bad)
        return rejected(u.length);
    uint8_t ch = unicode_to_cp437(u.cp);
    if (ch == 0)
        return rejected(u.length);
    return accepted(fixed_word(ch), u.length);
}

// A character named by its code point, as kitty's CSI u and xterm's
// modifyOtherKeys report it.
std::optional<Press> codepoint_press(int cp, Mods m)
{
    switch (cp) {
    case 8:
    case 127:
        return named(Named::Backspace, m);
    case 9:
        return named(Named::Tab, m);
    case 13:
        return named(Named::Enter, m);
    case 27:
        return named(Named::Esc, m);
    default:
        break;
    }
    if (cp >= 1 && cp <= 26)
        return character(char32_t('a' + cp - 1), merge(m, {false, false, true}));
    if (cp >= 0x20 && cp < 0x7F)
        return character(char32_t(cp), m);
    if (cp >= 0xA0 && cp <= 0xFFFF) {
        if (uint8_t ch = unicode_to_cp437(char32_t(cp)))
            return fixed_word(ch, m);
    }
    return std::nullopt;
}

// ---- Control sequences --------------------------------------------------

// Numeric parameters of a sequence. Each keeps its first sub-parameter
// (after ':'), where kitty puts the event type (3 is a key release).
struct Param {
    int value = 0;
    int sub = 0;
    bool given = false;
};
constexpr std::size_t MAX_PARAMS = 4;

struct Params {
    std::array<Param, MAX_PARAMS> list{};
    std::size_t count = 0;

    int at(std::size_t i, int fallback) const
    {
        return i < count && list[i].given ? list[i].value : fallback;
    }
    // The modifier of "n;m" forms, and of the older "m" alone.
    int mods_param() const { return count >= 2 ? at(1, 1) : at(0, 1); }
    Mods mods() const { return mods_from_param(mods_param()); }
};

int add_digit(int value, char c)
{
    int next = value * 10 + (c - '0');
    return next > 0xFFFFF ? 0xFFFFF : next; // clamp: no overflow on junk
}

int parse_number(std::string_view digits)
{
    int value = 0;
    for (char c : digits) {
        if (c >= '0' && c <= '9')
            value = add_digit(value, c);
    }
    return value;
}

// One field of "value:sub:...".
Param parse_param(std::string_view field)
{
    std::string_view value = field.substr(0, field.find(':'));
    std::string_view rest = value.size() < field.size() ? field.substr(value.size() + 1) : "";
    std::string_view sub = rest.substr(0, rest.find(':'));
    return {parse_number(value), parse_number(sub), !value.empty()};
}

Params parse_params(std::string_view text)
{
    Params p;
    while (p.count < MAX_PARAMS) {
        std::size_t end = text.find(';');
        p.list[p.count++] = parse_param(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return p;
}

// "CSI n ~" and its rxvt variants: the number names the key.
struct TildeKey {
    int code;
    Named key;
    bool shifted; // the Linux console and rxvt send Shift-F3.. as F13..
};
constexpr TildeKey TILDE_KEYS[] = {
    {1, Named::Home, false},  {2, Named::Ins, false},   {3, Named::Del, false},
    {4, Named::End, false},   {5, Named::PgUp, false},  {6, Named::PgDn, false},
    {7, Named::Home, false},  {8, Named::End, false},   {11, Named::F1, false},
    {12, Named::F2, false},   {13, Named::F3, false},   {14, Named::F4, false},
    {15, Named::F5, false},   {17, Named::F6, false},   {18, Named::F7, false},
    {19, Named::F8, false},   {20, Named::F9, false},   {21, Named::F10, false},
    {23, Named::F11, false},  {24, Named::F12, false},  {25, Named::F3, true},
    {26, Named::F4, true},    {28, Named::F5, true},    {29, Named::F6, true},
    {31, Named::F7, true},    {32, Named::F8, true},    {33, Named::F9, true},
    {34, Named::F10, true},
};

// The final byte of "CSI 1;m X" and "SS3 X" forms.
struct FinalKey {
    char final;
    Named key;
};
constexpr FinalKey FINAL_KEYS[] = {
    {'A', Named::Up},   {'B', Named::Down}, {'C', Named::Right}, {'D', Named::Left},
    {'H', Named::Home}, {'F', Named::End},  {'E', Named::Begin}, {'P', Named::F1},
    {'Q', Named::F2},   {'R', Named::F3},   {'S', Named::F4},    {'M', Named::Enter},
};

// rxvt: lowercase arrows are Shift-arrows after CSI, Ctrl-arrows after SS3.
constexpr FinalKey RXVT_ARROWS[] = {
    {'a', Named::Up}, {'b', Named::Down}, {'c', Named::Right}, {'d', Named::Left},
};

// Keypad keys in application mode (SS3 p..y and friends), with the words
// the BIOS gives for the keypad with Num Lock on.
struct KeypadKey {
    char final;
    uint16_t word;
};
constexpr KeypadKey KEYPAD_KEYS[] = {
    {'p', 0x5230}, {'q', 0x4F31}, {'r', 0x5032}, {'s', 0x5133}, {'t', 0x4B34},
    {'u', 0x4C35}, {'v', 0x4D36}, {'w', 0x4737}, {'x', 0x4838}, {'y', 0x4939},
    {'n', 0x532E}, {'j', 0x372A}, {'k', 0x4E2B}, {'m', 0x4A2D}, {'o', 0x352F},
    {'l', 0x332C}, {'X', 0x0D3D},
};

template <typename Table>
std::optional<Named> find_final(const Table& table, char final)
{
    for (const auto& e : table) {
        if (e.final == final)
            return e.key;
    }
    return std::nullopt;
}

std::optional<Press> tilde_press(const Params& p, Mods extra)
{
    int code = p.at(0, 0);
    Mods m = merge(mods_from_param(p.at(1, 1)), extra);
    if (code == 27) // xterm modifyOtherKeys: CSI 27;m;c ~
        return codepoint_press(p.at(2, 0), mods_from_param(p.at(1, 1)));
    for (const TildeKey& t : TILDE_KEYS) {
        if (t.code == code)
            return named(t.key, merge(m, {t.shifted, false, false}));
    }
    return std::nullopt;
}

// Keys send "CSI 1;m X" with m at most 16; anything else with these
// final bytes is a report that merely looks like a key.
bool is_key_modifier_form(const Params& p)
{
    if (p.count >= 2 && p.at(0, 1) != 1)
        return false;
    return p.mods_param() <= 16;
}

// rxvt marks modifiers in the final byte of "CSI n ~": $ Shift, ^ Ctrl, @ both.
Mods rxvt_final_mods(char final)
{
    switch (final) {
    case '$':
        return {true, false, false};
    case '^':
        return {false, false, true};
    case '@':
        return {true, false, true};
    default:
        return {};
    }
}

bool is_tilde_final(char final)
{
    return final == '~' || final == '$' || final == '^' || final == '@';
}

// A complete CSI sequence: parameter text, intermediates and final byte.
struct Csi {
    std::string_view params;
    std::string_view intermediates;
    char final = 0;
};

bool is_private_marker(char c)
{
    return c == '<' || c == '=' || c == '>' || c == '?';
}

// Mouse and focus reports come in when a terminal was set to send them;
// they are not keys and are dropped whole.
bool is_report(const Csi& c)
{
    if (!c.params.empty() && c.params[0] == '<')
        return c.final == 'M' || c.final == 'm';
    if (c.params.empty() && (c.final == 'I' || c.final == 'O'))
        return true;
    return c.final == 'M' && !c.params.empty(); // urxvt mouse: CSI b;x;y M
}

std::optional<Press> csi_press(const Csi& c)
{
    if (!c.intermediates.empty() || (!c.params.empty() && is_private_marker(c.params[0])))
        return std::nullopt;
    Params p = parse_params(c.params);
    if (p.list[1].sub == 3 && c.final == 'u')
        return std::nullopt; // a kitty key release
    if (is_tilde_final(c.final))
        return tilde_press(p, rxvt_final_mods(c.final));
    if (c.final == 'u')
        return codepoint_press(p.at(0, 0), mods_from_param(p.at(1, 1)));
    if (c.final == 'Z')
        return named(Named::Tab, merge(p.mods(), {true, false, false}));
    if (auto key = find_final(RXVT_ARROWS, c.final))
        return named(*key, {true, false, false});
    if (c.final == 'M')
        return std::nullopt; // CSI M is the mouse, handled before
    if (!is_key_modifier_form(p))
        return std::nullopt; // e.g. a cursor position report, CSI row;col R
    if (auto key = find_final(FINAL_KEYS, c.final))
        return named(*key, p.mods());
    return std::nullopt;
}

bool is_param_byte(char c)
{
    return c >= 0x30 && c <= 0x3F;
}

bool is_intermediate_byte(char c)
{
    return c >= 0x20 && c <= 0x2F;
}

bool is_final_byte(char c)
{
    return c >= 0x40 && c <= 0x7E;
}

// What ESC [ or ESC O means when nothing valid follows: Alt with that key.
Parse alt_introducer(char c)
{
    return accepted(character(char32_t(c), {false, true, false}), 2);
}

// An unfinished sequence: wait, or at the timeout give up on it.
Parse unfinished(std::size_t size, bool at_timeout)
{
    if (size > MAX_SEQUENCE)
        return rejected(size);
    return at_timeout ? rejected(size) : partial();
}

// The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E.
Parse parse_linux_function_key(std::string_view b, bool at_timeout)
{
    if (b.size() < 4)
        return at_timeout ? alt_introducer('[') : partial();
    if (b[3] >= 'A' && b[3] <= 'E')
        return accepted(named(Named(int(Named::F1) + (b[3] - 'A'))), 4);
    return rejected(is_final_byte(b[3]) ? 4 : 3);
}

// X10 mouse report: ESC [ M and three bytes of button and position.
Parse parse_x10_mouse(std::string_view b, bool at_timeout)
{
    if (b.size() < 6)
        return at_timeout ? rejected(b.size()) : partial();
    return report(6);
}

Parse parse_csi(std::string_view b, bool at_timeout)
{
    if (b.size() == 2)
        return at_timeout ? alt_introducer('[') : partial();
    if (b[2] == '[')
        return parse_linux_function_key(b, at_timeout);
    if (b[2] == 'M')
        return parse_x10_mouse(b, at_timeout);
    std::size_t i = 2;
    while (i < b.size() && is_param_byte(b[i]))
        ++i;
    Csi c;
    c.params = b.substr(2, i - 2);
    bool rxvt_dollar = i < b.size() && b[i] == '$' && i > 2 && b[2] >= '0' && b[2] <= '9';
    std::size_t mid = i;
    while (!rxvt_dollar && i < b.size() && is_intermediate_byte(b[i]))
        ++i;
    c.intermediates = b.substr(mid, i - mid);
    if (i == b.size())
        return unfinished(b.size(), at_timeout);
    if (!rxvt_dollar && !is_final_byte(b[i]))
        return i == 2 ? alt_introducer('[') : rejected(i);
    c.final = b[i];
    if (is_report(c))
        return report(i + 1);
    return accepted(csi_press(c), i + 1);
}

std::optional<Press> ss3_press(const Params& p, char final)
{
    Mods m = mods_from_param(p.at(p.count - 1, 1));
    if (auto key = find_final(RXVT_ARROWS, final))
        return named(*key, {false, false, true});
    if (auto key = find_final(FINAL_KEYS, final))
        return named(*key, m);
    for (const KeypadKey& k : KEYPAD_KEYS) {
        if (k.final == final)
            return fixed_word(k.word, m);
    }
    return std::nullopt;
}

// SS3 forms: ESC O P (F1), ESC O A (Up), and older ones with a modifier
// between, such as ESC O 5 A or ESC O 1;5 P.
Parse parse_ss3(std::string_view b, bool at_timeout)
{
    std::size_t i = 2;
    while (i < b.size() && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';'))
        ++i;
    if (i == b.size())
        return b.size() == 2 && at_timeout ? alt_introducer('O') : unfinished(b.size(), at_timeout);
    if (!is_final_byte(b[i]))
        return i == 2 ? alt_introducer('O') : rejected(i);
    Params p = parse_params(b.substr(2, i - 2));
    return accepted(ss3_press(p, b[i]), i + 1);
}

Parse parse_sequence(std::string_view b, bool at_timeout)
{
    return b[1] == '[' ? parse_csi(b, at_timeout) : parse_ss3(b, at_timeout);
}

Parse esc_key()
{
    return accepted(named(Named::Esc), 1);
}

// ESC ESC: Alt with a key that is itself a sequence (ESC ESC [ A is Alt-Up,
// ESC ESC O P is Alt-F1). Anything else is Esc pressed on its own, and the
// second ESC starts the next key.
Parse parse_double_esc(std::string_view b, bool at_timeout)
{
    if (b.size() == 2)
        return at_timeout ? esc_key() : partial();
    if (b[2] != '[' && b[2] != 'O')
        return esc_key();
    Parse inner = parse_sequence(b.substr(1), at_timeout);
    if (inner.result == DecodeResult::Partial)
        return inner;
    if (inner.result == DecodeResult::Accepted && inner.press && inner.consumed > 2)
        return accepted(with_alt(*inner.press), inner.consumed + 1);
    return esc_key();
}

Parse parse_escape(std::string_view b, bool at_timeout)
{
    if (b.size() == 1)
        return at_timeout ? esc_key() : partial();
    if (b[1] == '[' || b[1] == 'O')
        return parse_sequence(b, at_timeout);
    if (b[1] == ESC)
        return parse_double_esc(b, at_timeout);
    // ESC before a key is how terminals send Alt with it.
    Parse inner = parse_plain(b.substr(1), at_timeout);
    if (inner.result == DecodeResult::Partial)
        return inner;
    inner.consumed += 1;
    if (inner.press)
        inner.press = with_alt(*inner.press);
    return inner;
}

} // namespace

Decoded decode_key(std::string_view bytes, bool at_timeout)
{
    Decoded d;
    if (bytes.empty()) {
        d.result = DecodeResult::Partial;
        return d;
    }
    Parse p = bytes[0] == ESC ? parse_escape(bytes, at_timeout) : parse_plain(bytes, at_timeout);
    d.result = p.result;
    d.consumed = p.consumed;
    if (p.result != DecodeResult::Accepted)
        return d;
    if (!p.press) {
        d.is_key = false;
        return d;
    }
    if (auto event = to_event(*p.press)) {
        d.key = *event;
        return d;
    }
    d.result = DecodeResult::Rejected; // a combination the BIOS has no word for
    return d;
}

} // namespace pc
