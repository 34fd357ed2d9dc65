// The column-heading layouts of the scheduler's fixed-column data files:
// which file names (and editions, and file kinds) get which heading rows
// above the text, and the rows' texts byte for byte. The loading step draws
// them in reverse colours from row 1; the conversions read the text back
// by the same columns.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orval {

// What besides the file name selects an entry.
enum class LayoutKind { ByName, Template, DataBase };
enum class EditionRule { Any, Voq, Uz, NeitherVoqNorUz };
// How the entry is written: row 1 and row 2 each followed by a line break;
// row 1 and two line breaks (the row below stays empty); or row 1 and one
// line break.
enum class LayoutRows { Two, OneAndEmpty, One };

struct LayoutEntry {
    int number;
    LayoutKind kind;
    std::array<std::string_view, 2> names; // ShortName values (ByName only)
    EditionRule edition;
    LayoutRows rows;
    std::string_view row1;
    std::string_view row2;
    // The address lists name an insurance company, with a percentage column,
    // under editions VOQ and UZ; other editions keep payees.
    std::string_view row1_voq_uz;
    std::string_view row2_voq_uz;
};

// The 13 entries in drawing order.
std::span<const LayoutEntry> LayoutTable();

// What the file menu knows about the file being loaded.
struct LayoutChoice {
    std::string_view ShortName;
    std::string_view Edition;
    bool IsDataBase = false;
    bool IsTemplate = false;
};

// Whether the file gets a heading block at all (two rows above the text,
// word wrap off, line width 79), even when no entry applies.
bool EntersHeaderBlock(const LayoutChoice& c);
// The entries that apply, in table order.
std::vector<const LayoutEntry*> LayoutsFor(const LayoutChoice& c);
// The texts written from row 1, column 1, each followed by a line break;
// empty when the header block is not entered.
std::vector<std::string> HeadingLines(const LayoutChoice& c);

} // namespace orval
