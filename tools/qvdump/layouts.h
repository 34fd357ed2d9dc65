// The file layouts qvdump knows, one decoder each, and how a file is
// recognised by its name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tools/qvdump/dump.h"

namespace qvdump {

using Decoder = Dump (*)(std::span<const uint8_t> bytes);

struct Layout {
    std::string_view name; // the file name, upper case: "RECUR.DAF"
    Decoder decode;
};

// The layout for a file name (directories ignored, any case), or nullptr.
const Layout* find_layout(std::string_view path);
std::span<const Layout> all_layouts();
// The layout's decoder, with the dump named for the layout (the two address
// files share one decoder).
Dump decode_with(const Layout& layout, std::span<const uint8_t> bytes);

Dump decode_recur_daf(std::span<const uint8_t> bytes);
Dump decode_recur_dai(std::span<const uint8_t> bytes);
Dump decode_group_daf(std::span<const uint8_t> bytes);
Dump decode_address_daf(std::span<const uint8_t> bytes);
Dump decode_address_dai(std::span<const uint8_t> bytes);
Dump decode_alarm_dat(std::span<const uint8_t> bytes);
Dump decode_pingal_dat(std::span<const uint8_t> bytes);
Dump decode_settings(std::span<const uint8_t> bytes);
Dump decode_prntinit(std::span<const uint8_t> bytes);

} // namespace qvdump
