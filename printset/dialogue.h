// The printer set-up dialogue: the explanation, the printer list, typed
// codes when the printer is not listed, writing PRNTINIT, and the advice
// that closes the run.
#pragma once

#include <string>

#include "console/console.h"
#include "console/field_entry.h"

namespace printset {

constexpr int EXIT_DONE = 0;    // PRNTINIT written, or configuration skipped
constexpr int EXIT_ABORTED = 1; // ESC on the list or in an entry field

struct Outcome {
    int exit_code = EXIT_DONE;
    // The last message on the screen, for the shell to keep once the
    // program's screen is gone; empty when the run left without one.
    std::string farewell;
};

// Runs the whole dialogue on a started console library (screen, keyboard
// and field entry).
Outcome run_printset(console::Console& con, console::FieldEntry& fields);

} // namespace printset
