// DOS's load-and-execute of the command interpreter on the host:
// \COMMAND.COM /C line runs line through $SHELL -c (else /bin/sh -c), with
// the terminal handed back to the user meanwhile. As in a shell, the keys
// that send signals (Ctrl-C, Ctrl-\) reach the command alone: the program
// that started it does not die of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

class Machine;

namespace dos {

// A message shown under the command's output, which stays on the terminal
// until Enter (or Ctrl-\) is pressed.
struct CommandPause {
    std::string text; // code page 437
    uint8_t attr = 0x70;
};

// Returns the command's exit status (128 + N when signal N ended it), or -1
// when it could not be started.
int run_command(Machine& m, std::string_view line,
                const std::optional<CommandPause>& pause = std::nullopt);

} // namespace dos
} // namespace pc
