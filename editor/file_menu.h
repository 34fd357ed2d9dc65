// The file menu: one pass chooses a file, loads it, edits it and saves it;
// LastKey is 1 when the user wants to leave the editor.
#pragma once

#include "editor/state.h"

namespace pc {
class Crt;
}

namespace orval {

void TakeCommandLineFile(EditorState& s);
void FileMenu(EditorState& s, pc::Crt& crt);

} // namespace orval
