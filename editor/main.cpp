// ORVAL, the full-screen editor for the scheduler's data and text files.
#include <span>
#include <string>
#include <vector>

#include "editor/recovery.h"
#include "editor/startup.h"
#include "platform/host/program.h"

int main(int argc, char** argv)
{
    pc::ProgramInfo info{
        "orval",
        "Usage: orval [FILE]\n"
        "       orval '*EDITION' [P]\n"
        "\n"
        "A full-screen editor for the scheduler's data and text files.\n"
        "Started with an edition code (as the scheduler starts it) it offers the\n"
        "letter menu of file kinds; P selects the \"Project\" plan label.\n"
        "Started by hand it edits FILE, or asks for a file name.\n"
        "\n"
        "  --help     show this text\n"
        "  --version  show the version\n",
        true};
    // Before the terminal is taken: its handlers give the terminal back
    // first and then pass the signal on to ours.
    orval::InstallRecoverySignals();
    return pc::run_text_program(argc, argv, info, [](pc::Machine& m, std::span<char*> args) {
        const std::vector<std::string> words(args.begin(), args.end());
        return orval::EditorMain(m, words);
    });
}
