// Reads the fields of one record out of a file's bytes. A field that does
// not lie wholly inside the file comes back as Missing, so a short file shows
// every field it does hold and never reads past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tools/qvdump/dump.h"

namespace qvdump {

class RecordReader {
public:
    RecordReader(std::span<const uint8_t> file, std::size_t base) : file_(file), base_(base) {}

    bool has(std::size_t offset, std::size_t size) const;

    Field byte(std::string name, std::size_t offset) const;
    Field int16(std::string name, std::size_t offset) const;
    Field word(std::string name, std::size_t offset) const;
    // One character byte, shown as text.
    Field letter(std::string name, std::size_t offset) const;
    // A string of at most max_len characters: a length byte, then the text.
    Field text(std::string name, std::size_t offset, std::size_t max_len) const;
    Field real48(std::string name, std::size_t offset) const;
    Field codes(std::string name, std::size_t offset, std::size_t count) const;

private:
    std::span<const uint8_t> file_;
    std::size_t base_;
};

// The number a field holds, or `otherwise` when it is missing or no number.
long number_of(const Field& f, long otherwise = 0);

} // namespace qvdump
