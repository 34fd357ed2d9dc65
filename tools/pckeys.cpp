// Key tester: shows, for each key pressed, the BIOS key word the programs
// would read, the shift state that came with it and the key's name. It draws
// through the video BIOS and reads through the keyboard BIOS, so what it
// shows is what the programs get.
#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/host/program.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace {

constexpr const char* HELP =
    "Usage: pckeys\n"
    "Shows the BIOS key word (scan code and character, in hex), the shift state\n"
    "and the name of each key pressed, as the programs receive them.\n"
    "Esc twice or Ctrl-C twice in a row ends it.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

constexpr const char* TITLE =
    " pckeys: press keys to see their BIOS key words.  Esc Esc or Ctrl-C Ctrl-C ends.";
constexpr const char* HEADING = "Word  Shift           Key";

// Key words hold the scan code in the high byte and the character in the low byte, as key_name
// splits them: Esc is scan 01h with character 1Bh.
constexpr uint16_t ESC_WORD = 0x011B;
constexpr uint16_t CTRL_C_WORD = 0x2E03;
// The list uses rows 2 to 24, below the title on row 0 and the heading on row 1.
constexpr int FIRST_LIST_ROW = 2;
constexpr int LAST_ROW = 24;
constexpr uint8_t NORMAL = 0x07;
constexpr uint8_t TITLE_ATTR = 0x70;

std::string hex(unsigned value, int digits)
{
    // Room for up to seven digits and the terminator; callers ask for 4 or 2, as in 3B00 and 00.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    return buf;
}

// The letter or digit on a key of the US layout, by scan code.
char key_cap(uint8_t scan)
{
    static constexpr std::string_view ROW_Q = "QWERTYUIOP";  // 10h-19h
    static constexpr std::string_view ROW_A = "ASDFGHJKL";   // 1Eh-26h
    static constexpr std::string_view ROW_Z = "ZXCVBNM";     // 2Ch-32h
    // Example: scan 1Fh gives ROW_A[1], S. Any scan code outside the three letter rows gives 0,
    // which extended_name takes as no name.
    if (scan >= 0x10 && scan < 0x10 + ROW_Q.size())
        return ROW_Q[scan - 0x10];
    if (scan >= 0x1E && scan < 0x1E + ROW_A.size())
        return ROW_A[scan - 0x1E];
    if (scan >= 0x2C && scan < 0x2C + ROW_Z.size())
        return ROW_Z[scan - 0x2C];
    return 0;
}

// Keys with no character: function keys, the cursor block and Alt keys.
std::string extended_name(uint8_t scan)
{
    struct Range {
        uint8_t first, last;
        const char* prefix;
    };
    static constexpr std::array<Range, 4> FUNCTION_KEYS = {
        {{0x3B, 0x44, "F"}, {0x54, 0x5D, "Shift-F"}, {0x5E, 0x67, "Ctrl-F"}, {0x68, 0x71, "Alt-F"}}};
    // Each range covers ten keys in order: 3Ch is F2, 5Eh Ctrl-F1 and 71h Alt-F10.
    for (const Range& r : FUNCTION_KEYS)
        if (scan >= r.first && scan <= r.last)
            return r.prefix + std::to_string(scan - r.first + 1);
    struct Named {
        uint8_t scan;
        const char* name;
    };
    static constexpr std::array<Named, 44> NAMES = {{
        {0x47, "Home"},       {0x48, "Up"},          {0x49, "PgUp"},       {0x4B, "Left"},
        {0x4D, "Right"},      {0x4F, "End"},         {0x50, "Down"},       {0x51, "PgDn"},
        {0x52, "Ins"},        {0x53, "Del"},         {0x73, "Ctrl-Left"},  {0x74, "Ctrl-Right"},
        {0x75, "Ctrl-End"},   {0x76, "Ctrl-PgDn"},   {0x77, "Ctrl-Home"},  {0x84, "Ctrl-PgUp"},
        {0x85, "F11"},        {0x86, "F12"},         {0x87, "Shift-F11"},  {0x88, "Shift-F12"},
        {0x89, "Ctrl-F11"},   {0x8A, "Ctrl-F12"},    {0x8B, "Alt-F11"},    {0x8C, "Alt-F12"},
        {0x8D, "Ctrl-Up"},    {0x91, "Ctrl-Down"},   {0x92, "Ctrl-Ins"},   {0x93, "Ctrl-Del"},
        {0x0F, "Shift-Tab"},  {0x01, "Alt-Esc"},     {0x0E, "Alt-Backspace"}, {0x1C, "Alt-Enter"},
        {0x97, "Alt-Home"},   {0x98, "Alt-Up"},      {0x99, "Alt-PgUp"},   {0x9B, "Alt-Left"},
        {0x9D, "Alt-Right"},  {0x9F, "Alt-End"},     {0xA0, "Alt-Down"},   {0xA1, "Alt-PgDn"},
        {0xA2, "Alt-Ins"},    {0xA3, "Alt-Del"},     {0x82, "Alt--"},      {0x83, "Alt-="},
    }};
    // The table is searched before the Alt-digit range and the letter rows, so its entries decide
    // first.
    for (const Named& n : NAMES)
        if (n.scan == scan)
            return n.name;
    // 78h gives Alt-1 and so on to 80h for Alt-9; 81h is Alt-0.
    if (scan >= 0x78 && scan <= 0x81) // Alt-1 .. Alt-9, Alt-0
        return std::string("Alt-") + char(scan == 0x81 ? '0' : '1' + (scan - 0x78));
    if (char cap = key_cap(scan))
        return std::string("Alt-") + cap;
    // An unknown scan code gives an empty name.
    return {};
}

std::string key_name(uint16_t word)
{
    const auto scan = uint8_t(word >> 8);
    const auto ch = uint8_t(word & 0xFF);
    // A low byte of 0 or E0h marks a key with no character, named by its scan code alone; 3B00h is
    // F1.
    if (ch == 0 || ch == 0xE0)
        return extended_name(scan);
    // Whole words are matched first because Enter, Backspace and Tab carry characters 0Dh, 08h and
    // 09h that the Ctrl-letter rule below would name Ctrl-M, Ctrl-H and Ctrl-I, and Ctrl-Enter's
    // 0Ah would become Ctrl-J.
    switch (word) {
    case 0x1C0D: return "Enter";
    case 0x1C0A: return "Ctrl-Enter";
    case 0x011B: return "Esc";
    case 0x0E08: return "Backspace";
    case 0x0E7F: return "Ctrl-Backspace";
    case 0x0F09: return "Tab";
    case 0x3920: return "Space";
    default: break;
    }
    // Characters 1 to 26 map to Ctrl-A to Ctrl-Z, so 03h gives Ctrl-C. Space (32) lies outside the
    // printable range below, so a space with another scan code, like characters 27 to 31 and 127
    // up, is named by its decimal number.
    if (ch >= 1 && ch <= 26)
        return std::string("Ctrl-") + char('A' + ch - 1);
    if (ch > 32 && ch < 127)
        return std::string(1, char(ch));
    return "character " + std::to_string(ch);
}

std::string shift_words(uint8_t flags)
{
    std::string s;
    auto add = [&](const char* w) {
        if (!s.empty())
            s += '+';
        s += w;
    };
    // Either Shift key gives the one word Shift; words join with +, such as Ctrl+Alt, and no flag
    // gives -. Other bits show only in the hex byte.
    if (flags & (pc::shift::LEFT_SHIFT | pc::shift::RIGHT_SHIFT))
        add("Shift");
    if (flags & pc::shift::CTRL)
        add("Ctrl");
    if (flags & pc::shift::ALT)
        add("Alt");
    return s.empty() ? "-" : s;
}

// "3B00  00 -            F1"
std::string key_line(uint16_t word, uint8_t flags)
{
    std::string words = shift_words(flags);
    // Padding to 14 fits the longest combination, Shift+Ctrl+Alt, so the key names always start in
    // the same column.
    words.resize(std::max<std::size_t>(words.size(), 14), ' ');
    return hex(word, 4) + "  " + hex(flags, 2) + " " + words + "  " + key_name(word);
}

class KeyTester {
public:
    explicit KeyTester(pc::Machine& m) : m_(m) {}

    int run()
    {
        // The whole screen is blanked first, then row 0 again in the title attribute.
        clear(0, LAST_ROW, NORMAL);
        clear(0, 0, TITLE_ATTR);
        write_at(0, TITLE);
        write_at(1, HEADING);
        uint16_t previous = 0;
        for (;;) {
            pc::Regs r;
            r.ax = 0x0000; // wait for a key
            m_.int16(r);
            const uint16_t word = r.ax;
            // The shift byte in the BIOS data area, as this key left it
            // (function 02h would first take in the next key's).
            add_line(key_line(word, m_.shift_state()));
            // Only the same Esc or Ctrl-C word twice in a row ends the run; previous starts at 0,
            // which matches neither, and is updated after the check, so Esc, A, Esc goes on.
            if ((word == ESC_WORD || word == CTRL_C_WORD) && word == previous)
                return 0;
            previous = word;
        }
    }

private:
    void bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0)
    {
        pc::Regs r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        m_.int10(r);
    }

    // Blank rows top..bottom in attr (scroll function with 0 lines).
    void clear(int top, int bottom, uint8_t attr)
    {
        // AH 06h with AL 0 blanks the window; BH is the attribute, CH and DH the top and bottom
        // rows, CL and DL columns 0 and 79.
        bios(0x0600, uint16_t(attr << 8), uint16_t(top << 8), uint16_t(bottom << 8 | 79));
    }

    void write_at(int row, const std::string& text)
    {
        // Function 02h puts the cursor at column 0 of the row on page 0; each character then goes
        // out through teletype function 0Eh, and text past 79 characters is cut off.
        bios(0x0200, 0, 0, uint16_t(row << 8));
        for (char c : text.substr(0, 79))
            bios(uint16_t(0x0E00 | uint8_t(c)), NORMAL);
    }

    // The list fills the screen, then scrolls up under the heading.
    void add_line(const std::string& text)
    {
        // Once row 24 is used, rows 2 to 24 scroll up one line (AL 1) with the freed row blanked
        // in NORMAL, and the new line takes row 24, so rows 0 and 1 never move.
        if (next_row_ > LAST_ROW) {
            bios(0x0601, NORMAL << 8, uint16_t(FIRST_LIST_ROW << 8), uint16_t(LAST_ROW << 8 | 79));
            next_row_ = LAST_ROW;
        }
        write_at(next_row_++, text);
    }

    pc::Machine& m_;
    int next_row_ = FIRST_LIST_ROW;
};

} // namespace

int main(int argc, char** argv)
{
    const pc::ProgramInfo info{"pckeys", HELP, true};
    return pc::run_text_program(argc, argv, info, [](pc::Machine& m, std::span<char*> args) {
        // Any argument that reaches here is refused, with a pointer to --help.
        if (!args.empty())
            throw std::invalid_argument(std::string("unexpected argument '") + args[0]
                                        + "' (see --help)");
        return KeyTester(m).run();
    });
}
