// The address lists M-QVINSR.DAT (insurance companies) and M-QVPAYE.DAT
// (payees) as the scheduler reads them: each entry takes two text lines and
// becomes one 150-byte .DAF record (name, two address lines, city, and a
// percentage as a 6-byte real), and one 2000-byte .DAI record holds the
// abbreviations of the first 500 entries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orval {

constexpr std::size_t ADDRESS_DAF_SIZE = 150;
constexpr std::size_t ADDRESS_DAI_SIZE = 2000;
constexpr std::size_t ADDRESS_DAI_ENTRIES = 500;

bool IsAddressFile(std::string_view short_name);
// "M-QVINSR.DAT" with "DAF" gives "M-QVINSR.DAF".
std::string AddressDerivedName(std::string_view short_name, std::string_view extension);

using AddressDafRecord = std::array<uint8_t, ADDRESS_DAF_SIZE>;

// The record of an entry from its first and second line.
AddressDafRecord AddressDafFor(std::string_view first, std::string_view second);
// Columns 1-3 of an entry's first line, cut before the first blank and
// upper-cased.
std::string AddressAbbreviation(std::string_view first);

struct AddressFiles {
    std::vector<uint8_t> daf; // one record per complete pair of lines
    std::vector<uint8_t> dai; // exactly ADDRESS_DAI_SIZE bytes
};

// Lines are the store's lines from line 1 on. An entry whose second line
// is missing (the text ends after its first line) has its abbreviation in
// the .DAI but no .DAF record; entries after the 500th have no room in the
// .DAI.
AddressFiles ConvertAddress(std::span<const std::string> lines);

} // namespace orval
