// How a text-screen program starts and ends on the real terminal: --help
// and --version first, the refusal of a terminal that cannot hold the
// screen, the machine on the terminal, and a tidy end on every path (exit
// handlers, the terminal given back, then any run-time error report).
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/machine.h"

namespace pc {

struct ProgramInfo {
    std::string name;              // as typed: "orval"
    std::string help;              // printed as it stands for --help
    bool needs_full_screen = true; // refuse a terminal smaller than 80x25
};

// args: the command-line arguments after the program's name.
// Returns the program's exit code.
using ProgramBody = std::function<int(Machine& m, std::span<char*> args)>;

// Meant to be the whole of main(): `return pc::run_text_program(argc, argv, info, body);`
// Exit codes of its own: 0 for --help and --version, 2 when the terminal is
// refused, the error number after a run-time error.
int run_text_program(int argc, char** argv, const ProgramInfo& info, ProgramBody body);

// "--help" or "--version" among the arguments (before a "--" that starts
// another program's words), answered on out; nothing when neither is there.
std::optional<int> answer_help_or_version(std::span<char*> args, const ProgramInfo& info,
                                          std::string& out);

// The one-line refusal for a terminal that cannot hold the screen, or
// nothing when it can.
std::optional<std::string> terminal_refusal(const ProgramInfo& info, bool is_tty, int cols,
                                            int rows);

} // namespace pc
