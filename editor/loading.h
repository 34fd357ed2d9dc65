// Loading a file for editing: the column-heading rows of the scheduler's
// data files above the text, the file read into the store while the first
// screenful is shown, and the questions about a missing or too long file.
#pragma once

#include "editor/state.h"

namespace pc {
class Crt;
}

namespace orval {

// Reading this many lines or more draws the too-big warning. One less than
// the store holds: the original counted this way, and users know the rule.
constexpr int TOO_BIG_LINES = 660;

// Fills the store from FileName in the current directory. LastKey is 'Y'
// when editing may start; 'N', 13, 27 or 28 when the user declined.
void LoadFileForEditing(EditorState& s, pc::Crt& crt);

} // namespace orval
