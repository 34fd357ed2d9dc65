// The editor's program entry: run-wide state from the command line, the
// BIOS data area and the settings file, then the main loop of file-menu
// passes until the user leaves.
#pragma once

#include <string>
#include <vector>

#include "editor/state.h"

namespace pc {
class Machine;
}

namespace orval {

// Edition, RunMark, ParamTaken and PlanLabel from the parameters.
void apply_command_line(EditorState& s, const std::vector<std::string>& args);
// Everything start-up sets before the first menu pass.
void StartUp(EditorState& s, pc::Machine& m, const std::vector<std::string>& args);
// Runs the editor; returns the exit code.
int EditorMain(pc::Machine& m, const std::vector<std::string>& args);

} // namespace orval
