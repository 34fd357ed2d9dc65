// PRNTINIT: the text file of printer codes that the scheduler reads before
// it prints a calendar. Lines 1 to 6 are built here from the user's choice,
// byte for byte; lines 7 to 100 are carried over from the previous file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace printset {

constexpr std::size_t PRNTINIT_LINES = 100;
constexpr std::size_t PRNTINIT_LINE_MAX = 80;
constexpr const char* PRNTINIT_NAME = "PRNTINIT";

// The six values that go into lines 1 to 6. Codes are 3-digit decimal
// groups; columns and lines are decimal text.
struct PrinterChoice {
    std::string init_codes;
    std::string graphics_codes;
    std::string compressed_codes;
    std::string eighth_inch_codes;
    std::string columns = "132";
    std::string lines = "88";
};

// A group or number as text to its value: leading spaces, an optional sign,
// then decimal digits or "$" and hex digits up to the end of the text.
// Anything malformed is 0.
long convert_number(std::string_view text);

// Each complete 3-character group to one byte (its low 8 bits); a final
// group of one or two characters is dropped.
std::string codes_to_bytes(std::string_view codes);

// Line 2: groups up to the first group ending in a space, then, when the
// field holds a substitute list (longer than 30), its digits from column 11.
std::string graphics_line(std::string_view graphics_codes);

// Lines 5 and 6: the field normalised to plain decimal (written back into
// the field, as the scheduler will see it) and returned as the line text.
std::string number_line(std::string& field);

// Pads to 77 characters and ends the line with "." in column 78; a line
// already 77 to 79 long only gets the "."; 80 characters is the limit.
std::string finish_line(std::string line);

// Lines of a previous PRNTINIT as the DOS text rules read them: at most 100
// lines, each cut to 80 characters, ending at a Ctrl-Z.
std::vector<std::string> read_previous_lines(std::string_view bytes);

// The new file: lines 1 to 6 from the choice (whose numbers get
// normalised), lines 7 to 100 from the previous lines; CR LF after each.
std::vector<uint8_t> build_prntinit(PrinterChoice& choice,
                                    const std::vector<std::string>& previous);

// Reads PRNTINIT in the current directory (missing is fine) and replaces it
// with the new file. A failure to write leaves the old file whole and ends
// the program with a run-time error.
void write_prntinit(PrinterChoice& choice);

} // namespace printset
