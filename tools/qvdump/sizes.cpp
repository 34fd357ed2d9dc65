// Size notes: a wrong size is reported in words and the decoders still
// show every field the file holds.
#include "tools/qvdump/sizes.h"

#include <string>

namespace qvdump {

// An exact size adds no note. With `expected` 1000, a 1003-byte file is noted as having 3 bytes
// that are not shown, and a 990-byte file is noted as short.
void check_single_record(Dump& d, std::size_t expected)
{
    std::string want = std::to_string(expected);
    if (d.size < expected)
        d.notes.push_back("The file is " + std::to_string(d.size) + " bytes, shorter than its " +
                          want + "-byte record; fields past its end are missing.");
    else if (d.size > expected)
        d.notes.push_back("The file is " + std::to_string(d.size) + " bytes; only the first " +
                          want + " belong to the record, the other " +
                          std::to_string(d.size - expected) + " are not shown.");
}

std::size_t count_records(Dump& d, std::size_t record_size)
{
    // Example: 100 bytes in 43-byte records gives 2 whole records and 14 bytes left over. The
    // caller shows 3 records, and the last reads as Missing past byte 100.
    std::size_t whole = d.size / record_size;
    std::size_t rest = d.size % record_size;
    // An empty file gives 0 records and no note.
    if (rest == 0)
        return whole;
    d.notes.push_back("The file is " + std::to_string(d.size) + " bytes, not a multiple of " +
                      std::to_string(record_size) + ": the last record has only " +
                      std::to_string(rest) + " bytes.");
    return whole + 1;
}

} // namespace qvdump
