// Field reading with bounds: the little-endian and 6-byte-real rules come
// from the platform's record helpers; this file only adds "is it there?".
#include "tools/qvdump/record_reader.h"

#include <algorithm>
#include <utility>

#include "platform/records.h"

namespace qvdump {

bool is_missing(const Field& f)
{
    return std::holds_alternative<Missing>(f.value);
}

bool RecordReader::has(std::size_t offset, std::size_t size) const
{
    std::size_t at = base_ + offset;
    return at <= file_.size() && size <= file_.size() - at;
}

Field RecordReader::byte(std::string name, std::size_t offset) const
{
    if (!has(offset, 1))
        return {std::move(name), Missing{}, {}};
    return {std::move(name), long{file_[base_ + offset]}, {}};
}

Field RecordReader::int16(std::string name, std::size_t offset) const
{
    if (!has(offset, 2))
        return {std::move(name), Missing{}, {}};
    return {std::move(name), long{pc::get_i16(file_, base_ + offset)}, {}};
}

Field RecordReader::word(std::string name, std::size_t offset) const
{
    if (!has(offset, 2))
        return {std::move(name), Missing{}, {}};
    return {std::move(name), long{pc::get_u16(file_, base_ + offset)}, {}};
}

Field RecordReader::letter(std::string name, std::size_t offset) const
{
    if (!has(offset, 1))
        return {std::move(name), Missing{}, {}};
    return {std::move(name), Text{std::string(1, static_cast<char>(file_[base_ + offset]))}, {}};
}

// The characters after the length are not significant, so a string is
// whole when its length byte and its counted characters are in the file;
// a string cut by the end of the file shows the characters that are there.
Field RecordReader::text(std::string name, std::size_t offset, std::size_t max_len) const
{
    if (!has(offset, 1))
        return {std::move(name), Missing{}, {}};
    std::size_t stored = file_[base_ + offset];
    std::size_t len = std::min(stored, max_len);
    Field f{std::move(name), Text{pc::get_pstring(file_, base_ + offset, max_len)}, {}};
    if (!has(offset + 1, len)) {
        std::size_t present = file_.size() - (base_ + offset + 1);
        std::get<Text>(f.value).bytes.resize(present);
        f.shown = "cut off by the end of the file: " + std::to_string(present) + " of " +
                  std::to_string(len) + " characters";
    } else if (stored > max_len)
        f.shown = "length byte " + std::to_string(stored) + " is more than " +
                  std::to_string(max_len) + "; read as " + std::to_string(max_len);
    return f;
}

Field RecordReader::real48(std::string name, std::size_t offset) const
{
    if (!has(offset, 6))
        return {std::move(name), Missing{}, {}};
    return {std::move(name), pc::real48_to_double(pc::get_real48(file_, base_ + offset)), {}};
}

Field RecordReader::codes(std::string name, std::size_t offset, std::size_t count) const
{
    if (!has(offset, count))
        return {std::move(name), Missing{}, {}};
    auto first = file_.begin() + static_cast<std::ptrdiff_t>(base_ + offset);
    return {std::move(name), Codes{{first, first + static_cast<std::ptrdiff_t>(count)}}, {}};
}

long number_of(const Field& f, long otherwise)
{
    if (const long* v = std::get_if<long>(&f.value))
        return *v;
    return otherwise;
}

} // namespace qvdump
