// Keeping the text safe when the editor is stopped while a file is loaded:
// by a fatal run-time error (a failed save included), a hangup or a
// termination request, the store goes to a recovery file first.
#pragma once

#include <string>
#include <vector>

#include "editor/state.h"

namespace orval {

// Where the text of the loaded file would be kept: next to the file, named
// after it with ".SAV" appended, or in StartDir when the file's directory
// cannot be written. A host path.
std::string RecoveryPathFor(const EditorState& s);

// The lines a recovery file holds: 1 to the last non-empty one, with the
// line being edited as it stands in WorkLine.
std::vector<std::string> RecoveryLines(const EditorState& s);

// Writes the store to s.RecoveryPath; returns that path, or empty when
// nothing is loaded or the file could not be written.
std::string SaveRecoveryFile(const EditorState& s);

// Hangup and termination write the recovery file of the watched state,
// say where on standard error, and end the process by the signal. Called
// before the terminal is taken, so that its restoring handler runs first.
void InstallRecoverySignals();

// The state the signal handlers save, for the lifetime of the guard.
class RecoveryWatch {
public:
    explicit RecoveryWatch(const EditorState& s);
    ~RecoveryWatch();
    RecoveryWatch(const RecoveryWatch&) = delete;
    RecoveryWatch& operator=(const RecoveryWatch&) = delete;
};

} // namespace orval
