// The module header's byte layout.
#include "alarm/resident/module_header.h"

namespace pingal::resident {

namespace {

void put_word(std::span<uint8_t> out, std::size_t at, uint16_t v)
{
    // Low byte first: 0x0400 is stored as 00 04.
    out[at] = uint8_t(v & 0xFF);
    out[at + 1] = uint8_t(v >> 8);
}

void put_far(std::span<uint8_t> out, std::size_t at, FarAddress a)
{
    // Offset then segment: offset 0x0012, segment 0x1234 become 12 00 34 12.
    put_word(out, at, a.offset);
    put_word(out, at + 2, a.segment);
}

uint16_t get_word(std::span<const uint8_t> in, std::size_t at)
{
    return uint16_t(in[at] | (in[at + 1] << 8));
}

FarAddress get_far(std::span<const uint8_t> in, std::size_t at)
{
    return {get_word(in, at), get_word(in, at + 2)};
}

} // namespace

std::array<uint8_t, MODULE_HEADER_SIZE> encode_header(const ModuleHeader& h)
{
    // The five fields fill bytes 0-3, 4-5, 6-9, 10-13 and 14-17, so every byte of the zeroed array
    // is overwritten.
    std::array<uint8_t, MODULE_HEADER_SIZE> out{};
    put_far(out, header_field::IDENTIFICATION, h.identification);
    put_word(out, header_field::VERSION, h.version);
    put_far(out, header_field::ENTRY, h.entry);
    put_far(out, header_field::PREVIOUS, h.previous);
    put_far(out, header_field::NEXT, h.next);
    return out;
}

ModuleHeader decode_header(std::span<const uint8_t, MODULE_HEADER_SIZE> bytes)
{
    ModuleHeader h;
    h.identification = get_far(bytes, header_field::IDENTIFICATION);
    h.version = get_word(bytes, header_field::VERSION);
    h.entry = get_far(bytes, header_field::ENTRY);
    h.previous = get_far(bytes, header_field::PREVIOUS);
    h.next = get_far(bytes, header_field::NEXT);
    return h;
}

ModuleHeader read_header(const FarBytes& mem, FarAddress at)
{
    std::array<uint8_t, MODULE_HEADER_SIZE> bytes{};
    // Read one byte at a time through FarBytes, so a header in another program's memory is read
    // the same way.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = mem.read(at.plus(uint16_t(i)));
    return decode_header(bytes);
}

void write_header(FarBytes& mem, FarAddress at, const ModuleHeader& h)
{
    auto bytes = encode_header(h);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        mem.write(at.plus(uint16_t(i)), bytes[i]);
}

void write_id_text(FarBytes& mem, FarAddress at, std::string_view id)
{
    // At most 8 characters after one length byte, 9 bytes in all: "ALARM" becomes 05 and the five
    // letters.
    id = id.substr(0, MODULE_ID_LENGTH);
    mem.write(at, uint8_t(id.size()));
    for (std::size_t i = 0; i < id.size(); ++i)
        mem.write(at.plus(uint16_t(i + 1)), uint8_t(id[i]));
}

std::string read_id_text(const FarBytes& mem, FarAddress at)
{
    // The length byte comes from memory as found, so a header not written by write_id_text can
    // give up to 255 characters.
    std::string id(mem.read(at), '\0');
    for (std::size_t i = 0; i < id.size(); ++i)
        id[i] = char(mem.read(at.plus(uint16_t(i + 1))));
    return id;
}

} // namespace pingal::resident
