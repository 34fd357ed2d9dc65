// The scan code the keyboard hardware sent for a key, recovered from the
// BIOS key word: the BIOS gives shifted function keys, Ctrl-arrows, Alt-digits
// and the enhanced keys codes of their own, but hot keys are looked up by the
// code of the key itself.
#pragma once

#include <cstdint>

namespace pingal::resident {

uint8_t hardware_scan_code(uint16_t key_word);

} // namespace pingal::resident
