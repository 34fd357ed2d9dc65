// PRNTINIT: building its lines from a printer choice and carrying over the
// lines that the user or the scheduler keep below line 6.
#include "printset/prntinit.h"

#include <algorithm>

#include "platform/numbers.h"


namespace printset {

namespace {

constexpr char CTRL_Z = 26;
constexpr std::size_t GROUP = 3;
// Line 2 holds a substitute list when the field runs past this column.
constexpr std::size_t GRAPHICS_SEQUENCE_WIDTH = 30;
constexpr std::size_t SUBSTITUTE_COLUMN = 10; // 0-based: column 11
constexpr std::size_t DOT_COLUMN = 77;        // 0-based: column 78

// A line holds at most 80 characters; anything beyond is lost.
void append_capped(std::string& line, std::string_view more)
{
    std::size_t room = PRNTINIT_LINE_MAX - std::min(line.size(), PRNTINIT_LINE_MAX);
    line.append(more.substr(0, std::min(room, more.size())));
}

} // namespace

long convert_number(std::string_view text)
{
    // Only spaces lead, so a group of a space and 27 is 27 and one of 27 and
    // a space is 0; nothing near the limit is a byte or a page size.
    return pc::read_integer(text, {.leading_blanks = " ", .largest = 0xFFFFFF}).value_or(0);
}

std::string codes_to_bytes(std::string_view codes)
{
    std::string bytes;
    for (std::size_t at = 0; at + GROUP <= codes.size(); at += GROUP)
        bytes.push_back(char(uint8_t(convert_number(codes.substr(at, GROUP)) & 0xFF)));
    return bytes;
}

std::string graphics_line(std::string_view g)
{
    std::string line;
    // A group whose last character is a space ends the sequence, so a field
    // of 30 spaces yields none.
    for (std::size_t at = 0; at + GROUP <= g.size() && g[at + GROUP - 1] != ' '; at += GROUP)
        line.push_back(char(uint8_t(convert_number(g.substr(at, GROUP)) & 0xFF)));
    if (g.size() > GRAPHICS_SEQUENCE_WIDTH) {
        if (line.size() < SUBSTITUTE_COLUMN)
            line.resize(SUBSTITUTE_COLUMN, ' ');
        std::string_view list = g.substr(GRAPHICS_SEQUENCE_WIDTH);
        append_capped(line, list.substr(0, list.find(' ')));
    }
    if (line.size() > PRNTINIT_LINE_MAX)
        line.resize(PRNTINIT_LINE_MAX);
    return line;
}

std::string number_line(std::string& field)
{
    field = std::to_string(convert_number(field)).substr(0, 3);
    return field;
}

std::string finish_line(std::string line)
{
    if (line.size() >= PRNTINIT_LINE_MAX) {
        line.resize(PRNTINIT_LINE_MAX);
        return line;
    }
    if (line.size() < DOT_COLUMN)
        line.resize(DOT_COLUMN, ' ');
    line.push_back('.');
    return line;
}

std::vector<std::string> read_previous_lines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    auto at_end = [&] { return at >= bytes.size() || bytes[at] == CTRL_Z; };
    while (!at_end() && lines.size() < PRNTINIT_LINES) {
        std::string line;
        while (!at_end() && bytes[at] != '\r' && bytes[at] != '\n') {
            if (line.size() < PRNTINIT_LINE_MAX)
                line.push_back(bytes[at]);
            ++at;
        }
        if (at < bytes.size() && bytes[at] == '\r')
            ++at;
        if (at < bytes.size() && bytes[at] == '\n')
            ++at;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<uint8_t> build_prntinit(PrinterChoice& choice,
                                    const std::vector<std::string>& previous)
{
    std::vector<std::string> lines(PRNTINIT_LINES);
    for (std::size_t i = 6; i < PRNTINIT_LINES && i < previous.size(); ++i)
        lines[i] = previous[i].substr(0, PRNTINIT_LINE_MAX);
    lines[0] = finish_line(codes_to_bytes(choice.init_codes));
    lines[1] = finish_line(graphics_line(choice.graphics_codes));
    lines[2] = finish_line(codes_to_bytes(choice.compressed_codes));
    lines[3] = finish_line(codes_to_bytes(choice.eighth_inch_codes));
    lines[4] = finish_line(number_line(choice.columns));
    lines[5] = finish_line(number_line(choice.lines));

    std::vector<uint8_t> bytes;
    for (const auto& line : lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back('\r');
        bytes.push_back('\n');
    }
    return bytes;
}

} // namespace printset
