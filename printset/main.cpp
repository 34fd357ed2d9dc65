// PRINTSET: prepares PRNTINIT, the printer codes the scheduler sends before
// it prints a calendar.
#include <cstdio>
#include <span>
#include <string>

#include "console/console.h"
#include "console/field_entry.h"
#include "platform/host/program.h"
#include "printset/dialogue.h"

namespace {

constexpr const char* HELP =
    "Usage: printset\n"
    "Prepares the file PRNTINIT in the current directory: the codes that put\n"
    "your printer into IBM graphics characters, compressed print and 1/8-inch\n"
    "line spacing, and the page size, for the scheduler's Printed Calendar.\n"
    "Choose your printer from a list or type its codes. Lines 7 to 100 of an\n"
    "existing PRNTINIT are kept.\n"
    "\n"
    "Exit status: 0 when PRNTINIT was written or configuration was skipped,\n"
    "1 when the set-up was aborted (PRNTINIT is then left as it was).\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

} // namespace

int main(int argc, char** argv)
{
    std::string farewell;
    pc::ProgramInfo info{"printset", HELP, true};
    int code = pc::run_text_program(argc, argv, info, [&](pc::Machine& m, std::span<char*>) {
        console::Console con(m);
        console::FieldEntry fields(con);
        try {
            printset::Outcome outcome = printset::run_printset(con, fields);
            farewell = outcome.farewell;
            return outcome.exit_code;
        } catch (const console::CtrlCExit&) {
            // Ctrl-Break: nothing has been written.
            return printset::EXIT_ABORTED;
        }
    });
    // The program's screen goes with the terminal's alternate screen; its
    // last message stays in the shell.
    if (!farewell.empty())
        std::printf("%s\n", farewell.c_str());
    return code;
}
