// PRNTINIT: the printer codes the scheduler sends before it prints a
// calendar. A text file of 100 lines; lines 1 to 4 hold raw code bytes,
// padded to 77 characters and ended with "."; line 2 may carry a list of
// substitute character codes from column 11; lines 5 and 6 the page size;
// lines 7 to 100 are kept for the scheduler.
#include <cctype>

#include "tools/qvdump/layouts.h"
#include "tools/qvdump/record_reader.h"

namespace qvdump {

namespace {

constexpr std::size_t LINES = 100;
constexpr std::size_t FINISHED_LENGTH = 78;
constexpr std::size_t LIST_COLUMN = 10; // 0-based: column 11
constexpr uint8_t CTRL_Z = 26;

struct Line {
    std::size_t offset;
    std::string text;
};

struct Split {
    std::vector<Line> lines;
    bool stopped_at_ctrl_z = false;
    bool last_unended = false;
};

// The text-file rules of the programs: a line ends at CR, a following LF is
// skipped, Ctrl-Z ends the file.
Split split_lines(std::span<const uint8_t> bytes)
{
    Split s;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] == CTRL_Z) {
            s.stopped_at_ctrl_z = true;
            break;
        }
        Line line{i, {}};
        while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != CTRL_Z)
            line.text.push_back(static_cast<char>(bytes[i++]));
        if (i < bytes.size() && bytes[i] == '\r') {
            ++i;
            if (i < bytes.size() && bytes[i] == '\n')
                ++i;
        } else {
            s.last_unended = i >= bytes.size();
        }
        s.lines.push_back(std::move(line));
    }
    return s;
}

std::string trim_right(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Lines 1 to 6 are their content, blanks to 77 characters, then ".".
std::string content_of(const std::string& line, std::size_t number, Dump& d)
{
    if (line.size() == FINISHED_LENGTH && line.back() == '.')
        return line.substr(0, FINISHED_LENGTH - 1);
    d.notes.push_back("Line " + std::to_string(number) +
                      " is not 78 characters ending in \".\" as PRINTSET writes it.");
    return line;
}

Codes codes_of(const std::string& s)
{
    Codes c;
    for (char ch : s)
        c.bytes.push_back(static_cast<uint8_t>(ch));
    return c;
}

bool all_digits(const std::string& s)
{
    for (char ch : s)
        if (!std::isdigit(static_cast<unsigned char>(ch)))
            return false;
    return !s.empty();
}

// The substitute list: three-digit character codes written as digits.
Field substitute_list(const std::string& digits, Dump& d)
{
    Numbers n;
    for (std::size_t p = 0; p + 3 <= digits.size(); p += 3)
        n.values.push_back(std::stol(digits.substr(p, 3)));
    if (digits.size() % 3 != 0)
        d.notes.push_back("The substitute list of line 2 has " + std::to_string(digits.size()) +
                          " digits, not whole three-digit codes; the last " +
                          std::to_string(digits.size() % 3) + " are not shown.");
    return {"substitute list", n, {}};
}

// Line 2: the graphics codes, and a substitute list from column 11 when
// the codes were padded to 10 columns to make room for one.
std::vector<Field> graphics_fields(const std::string& content, Dump& d)
{
    if (content.size() > LIST_COLUMN && content[LIST_COLUMN - 1] == ' ') {
        std::string rest = content.substr(LIST_COLUMN);
        std::string digits = rest.substr(0, rest.find(' '));
        if (all_digits(digits))
            return {{"graphics_codes", codes_of(trim_right(content.substr(0, LIST_COLUMN))), {}},
                    substitute_list(digits, d)};
    }
    return {{"graphics_codes", codes_of(trim_right(content)), {}}};
}

Field page_number(std::string name, const std::string& content)
{
    std::string text = trim_right(content);
    std::size_t start = text.find_first_not_of(' ');
    text = start == std::string::npos ? std::string() : text.substr(start);
    std::size_t digits_from = !text.empty() && text[0] == '-' ? 1 : 0;
    if (all_digits(text.substr(digits_from)) && text.size() - digits_from <= 9)
        return {std::move(name), std::stol(text), {}};
    return {std::move(name), Text{text}, "not a number"};
}

std::vector<Field> fields_of_line(std::size_t number, const std::string& content, Dump& d)
{
    switch (number) {
    case 1: return {{"init_codes", codes_of(trim_right(content)), {}}};
    case 2: return graphics_fields(content, d);
    case 3: return {{"compressed_codes", codes_of(trim_right(content)), {}}};
    case 4: return {{"eighth_inch_codes", codes_of(trim_right(content)), {}}};
    case 5: return {page_number("columns", content)};
    default: return {page_number("lines", content)};
    }
}

constexpr const char* WRITTEN_FIELDS[] = {"init_codes",        "graphics_codes", "compressed_codes",
                                          "eighth_inch_codes", "columns",        "lines"};

void note_shape(const Split& s, Dump& d)
{
    if (s.lines.size() != LINES)
        d.notes.push_back("The file has " + std::to_string(s.lines.size()) +
                          " lines; PRINTSET writes 100.");
    if (s.stopped_at_ctrl_z)
        d.notes.push_back("A Ctrl-Z ends the file early; the bytes after it are not read.");
    if (s.last_unended)
        d.notes.push_back("The last line has no CR LF at its end.");
}

} // namespace

Dump decode_prntinit(std::span<const uint8_t> bytes)
{
    Dump d{"PRNTINIT", "printer codes for the scheduler's calendar", bytes.size(), {}, {}};
    Split s = split_lines(bytes);
    for (std::size_t n = 1; n <= 6; ++n) {
        if (n > s.lines.size()) {
            d.records.push_back({"line " + std::to_string(n), bytes.size(),
                                 {{WRITTEN_FIELDS[n - 1], Missing{}, {}}}, false});
            continue;
        }
        const Line& line = s.lines[n - 1];
        d.records.push_back({"line " + std::to_string(n), line.offset,
                             fields_of_line(n, content_of(line.text, n, d), d), false});
    }
    for (std::size_t n = 7; n <= s.lines.size(); ++n) {
        const Line& line = s.lines[n - 1];
        Record rec{"line " + std::to_string(n), line.offset, {{"text", Text{line.text}, {}}}, false};
        rec.unused = line.text.empty();
        if (line.text.size() > 80)
            rec.fields[0].shown = "longer than 80 characters: PRINTSET keeps the first 80";
        d.records.push_back(std::move(rec));
    }
    note_shape(s, d);
    return d;
}

} // namespace qvdump
