// The built-in printer list and the choice a row gives.
#include "printset/printers.h"

#include <utility>

namespace printset {

namespace {

// Every listed printer gets "132" and "088" as page size; number_line later rewrites "088" as
// "88".
PrinterEntry printer(std::string name, std::string init, std::string graphics,
                     std::string compressed, std::string eighth)
{
    return {std::move(name), std::move(init),  std::move(graphics), std::move(compressed),
            std::move(eighth), "132",          "088"};
}

// Printers without the IBM graphics set: no sequence, only substitutes.
std::string substitutes_only() { return std::string(30, ' ') + SUBSTITUTE_LIST; }

} // namespace

// Row 1 (letter A) is OTHER with empty codes, which leads to typed entry; rows 11 to 58 stay
// default with an empty name, so row_for_key refuses them.
PrinterTable make_printer_table()
{
    PrinterTable table{};
    table[0].name = "OTHER";
    table[1] = printer("Epson LX-800", "027064", "027116049", "027015", "027048");
    table[2] = printer("ALPS 2000", "027064", "027110049", "027015", "027048");
    table[3] = printer("Brother M-1709", "", "027055", "027015", "027048");
    table[4] = printer("IBM Graphics", "", "027055", "027015", "027048");
    table[5] = printer("Citizen MSP-10", "", "027127053049", "027015", "027048");
    table[6] = printer("Star SG-10", "027064", "027055", "027015", "027048");
    table[7] = printer("NEC P6", "", "028073049", "027015", "027048");
    table[8] = printer("C.Itoh 8510", "027078027065", substitutes_only(), "027081", "027066");
    table[9] = printer("NEC 8023", "027078027065", substitutes_only(), "027081", "027066");
    return table;
}

// 64 is one below 'A', so row 1 gives 'A' and row 26 'Z'.
char row_letter(std::size_t row) { return char(64 + row); }

std::optional<std::size_t> row_for_key(const PrinterTable& table, char key)
{
    if (key < 'A' || key > 'Z')
        return std::nullopt;
    // The subtraction maps 'A' to 'Z' onto rows 1 to 26, so 'C' gives row 3, the ALPS 2000; a row
    // past the table or without a name gives nullopt.
    std::size_t row = std::size_t(key - 64);
    if (row > table.size() || table[row - 1].name.empty())
        return std::nullopt;
    return row;
}

// The name is dropped; only the four code strings and the two page-size strings go into the
// choice.
PrinterChoice choice_from(const PrinterEntry& entry)
{
    return {entry.init_codes,        entry.graphics_codes, entry.compressed_codes,
            entry.eighth_inch_codes, entry.columns,        entry.lines};
}

} // namespace printset
