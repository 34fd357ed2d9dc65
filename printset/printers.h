// The built-in printer list: 58 rows chosen by letter (row 1 is "A"), of
// which the first ten name a printer and its codes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "printset/prntinit.h"

namespace printset {

struct PrinterEntry {
    std::string name;              // empty: an unused row
    std::string init_codes;
    std::string graphics_codes;    // may carry a substitute list from position 31
    std::string compressed_codes;
    std::string eighth_inch_codes;
    std::string columns = "132";
    std::string lines = "88";
};

constexpr std::size_t PRINTER_ROWS = 58;
using PrinterTable = std::array<PrinterEntry, PRINTER_ROWS>;

// Character codes for printers without the IBM graphics set, in the order
// the scheduler expects them.
constexpr const char* SUBSTITUTE_LIST =
    "149150152153154155145144147146150149150142231228147146144188";

PrinterTable make_printer_table();

// The selection letter of a row (1-based): "A" for row 1.
char row_letter(std::size_t row);
// The row a key selects: an upper-cased letter whose row has a name.
std::optional<std::size_t> row_for_key(const PrinterTable& table, char key);

PrinterChoice choice_from(const PrinterEntry& entry);

} // namespace printset
