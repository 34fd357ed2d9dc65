// Recognising a file by its name, as the scheduler and the programs name
// them; the case does not matter, as it did not on DOS.
#include "tools/qvdump/layouts.h"

#include <array>
#include <cctype>
#include <string>

namespace qvdump {

namespace {

constexpr std::array<Layout, 11> LAYOUTS = {{
    {"RECUR.DAF", decode_recur_daf},
    {"RECUR.DAI", decode_recur_dai},
    {"GROUP.DAF", decode_group_daf},
    {"M-QVINSR.DAF", decode_address_daf},
    {"M-QVPAYE.DAF", decode_address_daf},
    {"M-QVINSR.DAI", decode_address_dai},
    {"M-QVPAYE.DAI", decode_address_dai},
    {"ALARM.DAT", decode_alarm_dat},
    {"PINGAL.DAT", decode_pingal_dat},
    {"Q-V-RATE.DAT", decode_settings},
    {"PRNTINIT", decode_prntinit},
}};

std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

const Layout* find_layout(std::string_view path)
{
    std::size_t slash = path.find_last_of("/\\");
    std::string name = upper(slash == std::string_view::npos ? path : path.substr(slash + 1));
    for (const Layout& l : LAYOUTS)
        if (l.name == name)
            return &l;
    return nullptr;
}

std::span<const Layout> all_layouts()
{
    return LAYOUTS;
}

Dump decode_with(const Layout& layout, std::span<const uint8_t> bytes)
{
    Dump d = layout.decode(bytes);
    d.layout = std::string(layout.name);
    return d;
}

} // namespace qvdump
