// The DOS text reader on arbitrary bytes: the first byte picks the line
// limit, the rest is the file. Lines must keep the DOS rules, the file
// reader must agree with the in-memory one, and clean lines must survive
// a write and a re-read.
#include <string>
#include <vector>

#include "check.h"
#include "platform/dos.h"
#include "sandbox.h"

namespace {

bool has_line_end(const std::string& line)
{
    return line.find_first_of("\r\n\x1A") != std::string::npos;
}

void check_lines(const std::vector<std::string>& lines, std::string_view text, std::size_t max_len)
{
    std::string_view before_eof = text.substr(0, text.find('\x1A'));
    fuzz::check(lines.size() <= before_eof.size(), "more lines than bytes");
    for (const auto& line : lines) {
        fuzz::check(line.size() <= max_len, "line longer than the limit");
        fuzz::check(!has_line_end(line), "line holds CR, LF or Ctrl-Z");
    }
}

// TextReader reads a file by the same rules as split_text.
void check_file_reader(const std::vector<std::string>& lines, std::string_view text, std::size_t max_len)
{
    fuzz::sandbox().write("TEXT.TXT", text);
    pc::dos::TextReader reader;
    fuzz::check(reader.open("text.txt"), "TextReader cannot open the file");
    std::vector<std::string> read;
    while (!reader.eof() && read.size() <= lines.size())
        read.push_back(reader.read_line(max_len));
    fuzz::check(read == lines, "TextReader and split_text disagree");
}

// Joined and split again, the lines come back as they were.
void check_round_trip(const std::vector<std::string>& lines, std::size_t max_len)
{
    fuzz::check(pc::dos::split_text(pc::dos::join_text(lines), max_len) == lines,
                "lines changed on a write and re-read");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::size_t max_len = data[0];
    std::string_view text = fuzz::as_text(data + 1, size - 1);
    auto lines = pc::dos::split_text(text, max_len);
    check_lines(lines, text, max_len);
    check_file_reader(lines, text, max_len);
    check_round_trip(lines, max_len);
    return 0;
}
