// Keeping the text safe when the editor is stopped by a fatal error while
// a file is being edited: the store goes to a recovery file first.
#pragma once

#include <string>

#include "editor/state.h"

namespace orval {

// The recovery file's host path, or empty when it could not be written.
std::string SaveRecoveryFile(EditorState& s);

} // namespace orval
