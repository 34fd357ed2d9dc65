// The editor's help: the fixed help screen (a key summary when the editor
// runs by itself, the letter menu of file kinds when the scheduler started
// it) and the help file of the kind of file being edited.
#pragma once

#include "editor/state.h"

namespace pc {
class Crt;
}

namespace orval {

void HighlightOn(const EditorState& s, pc::Crt& crt);
void HighlightOff(const EditorState& s, pc::Crt& crt);

// Clears the text window and draws the screen from its top row; waits for
// nothing.
void ShowHelpScreen(EditorState& s, pc::Crt& crt);

// Shows KindCode + ".HLP" from StartDir until Enter, then puts the screen
// and the current directory back. A missing file shows nothing.
void ShowKindHelpFile(EditorState& s, pc::Crt& crt);

} // namespace orval
