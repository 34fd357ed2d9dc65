// The module header: 18 bytes in a resident program's memory through which
// programs built with this manager find one another. Another copy of the
// manager reads and links it, so its layout is fixed: identification, version,
// entry, previous, next; far addresses stored offset then segment.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "alarm/resident/far_address.h"

namespace pingal::resident {

constexpr std::size_t MODULE_HEADER_SIZE = 18;
constexpr uint16_t MODULE_VERSION = 0x0400;
constexpr std::size_t MODULE_ID_LENGTH = 8;

namespace header_field {
constexpr uint16_t IDENTIFICATION = 0;
constexpr uint16_t VERSION = 4;
constexpr uint16_t ENTRY = 6;
constexpr uint16_t PREVIOUS = 10;
constexpr uint16_t NEXT = 14;
} // namespace header_field

struct ModuleHeader {
    FarAddress identification;
    uint16_t version = 0;
    FarAddress entry;
    FarAddress previous;
    FarAddress next;
    friend bool operator==(const ModuleHeader&, const ModuleHeader&) = default;
};

std::array<uint8_t, MODULE_HEADER_SIZE> encode_header(const ModuleHeader& h);
ModuleHeader decode_header(std::span<const uint8_t, MODULE_HEADER_SIZE> bytes);

ModuleHeader read_header(const FarBytes& mem, FarAddress at);
void write_header(FarBytes& mem, FarAddress at, const ModuleHeader& h);

// A length-prefixed text of at most MODULE_ID_LENGTH characters.
void write_id_text(FarBytes& mem, FarAddress at, std::string_view id);
std::string read_id_text(const FarBytes& mem, FarAddress at);

} // namespace pingal::resident
