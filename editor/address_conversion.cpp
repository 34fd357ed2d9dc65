// Converting address-list entries by the columns of their two heading rows:
// "ABB  ------INSURANCE COMPANY NAME ------  ----------- ADDRESS 1 -------------"
// " %   ----------- ADDRESS 2 -------------  -------- CITY, STATE  ZIP ---------"
#include "editor/address_conversion.h"

#include "editor/conversion_common.h"
#include "editor/engine.h"
#include "platform/records.h"
#include "platform/numbers.h"

namespace orval {

namespace {

pc::Real48 Percentage(std::string_view second)
{
    if (second.empty())
        return {};
    const auto v = pc::parse_real(NumericCore(Columns(second, 1, 4)));
    // Four columns cannot hold a number beyond the real's range, but a
    // value the real cannot take still counts as no number.
    return v ? pc::double_to_real48(*v).value_or(pc::Real48{}) : pc::Real48{};
}

} // namespace

bool IsAddressFile(std::string_view short_name)
{
    return short_name == "M-QVINSR.DAT" || short_name == "M-QVPAYE.DAT";
}

std::string AddressDerivedName(std::string_view short_name, std::string_view extension)
{
    return std::string(short_name.substr(0, 9)) + std::string(extension);
}

AddressDafRecord AddressDafFor(std::string_view first, std::string_view second)
{
    AddressDafRecord r{};
    pc::put_pstring(r, 0, 35, Columns(first, 6, 40));
    pc::put_pstring(r, 36, 35, Columns(first, 43, 77));
    pc::put_pstring(r, 72, 35, Columns(second, 6, 40));
    pc::put_pstring(r, 108, 35, Columns(second, 43, 77));
    pc::put_real48(r, 144, Percentage(second));
    return r;
}

std::string AddressAbbreviation(std::string_view first)
{
    std::string_view abbr = Columns(first, 1, 3);
    abbr = abbr.substr(0, abbr.find(' '));
    return UpperCase(abbr);
}

AddressFiles ConvertAddress(std::span<const std::string> lines)
{
    AddressFiles out;
    out.dai.assign(ADDRESS_DAI_SIZE, 0);
    const std::size_t used = UsedLineCount(lines);
    for (std::size_t first = 0; first < used; first += 2) {
        const std::size_t entry = first / 2;
        if (entry < ADDRESS_DAI_ENTRIES)
            pc::put_pstring(out.dai, 4 * entry, 3, AddressAbbreviation(lines[first]));
        if (first + 1 >= used)
            break; // the text ends inside this entry
        const AddressDafRecord r = AddressDafFor(lines[first], lines[first + 1]);
        out.daf.insert(out.daf.end(), r.begin(), r.end());
    }
    return out;
}

} // namespace orval
