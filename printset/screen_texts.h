// The running text of PRINTSET's explanatory screens, line by line.
#pragma once

#include <array>
#include <string_view>

namespace printset {

extern const std::array<std::string_view, 23> FIRST_SCREEN;
extern const std::array<std::string_view, 23> TYPED_ENTRY_SCREEN;
extern const std::array<std::string_view, 6> CLOSING_SCREEN;

} // namespace printset
