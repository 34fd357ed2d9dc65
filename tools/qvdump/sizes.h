// Notes about a file's size against its layout, shared by the decoders.
#pragma once

#include <cstddef>

#include "tools/qvdump/dump.h"

namespace qvdump {

// A file of exactly one record of `expected` bytes: notes a short or long file.
void check_single_record(Dump& d, std::size_t expected);

// A file of records of `record_size` bytes: the number of records to show,
// a cut-off last one included (and noted).
std::size_t count_records(Dump& d, std::size_t record_size);

} // namespace qvdump
