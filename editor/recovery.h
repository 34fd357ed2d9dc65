// Keeping the text safe when the editor is stopped while a file is loaded:
// by a fatal run-time error (a failed save included), a terminal that goes
// away, a hangup, or a termination or interrupt sent from outside, the
// store goes to a recovery file first.
#pragma once

#include <string>
#include <vector>

#include "editor/state.h"

namespace orval {

// Where the text of the loaded file may be kept, in order: next to the
// file, in StartDir, in $HOME, in $TMPDIR and in /tmp; each the host path
// of a file named after the edited one with ".SAV" appended.
std::vector<std::string> RecoveryPlacesFor(const EditorState& s);

// The editor keeps s's text safe from here on (RecoveryPlacesFor), or no
// longer. The recovery signals are held back meanwhile, so that a handler
// never sees the places half changed.
void WatchLoadedFile(EditorState& s);
void ForgetLoadedFile(EditorState& s);

// The lines a recovery file holds: 1 to the last non-empty one, with the
// line being edited as it stands in WorkLine.
std::vector<std::string> RecoveryLines(const EditorState& s);

// Writes the store to the first of s.RecoveryPlaces that takes it: a new
// file, mode 0600, never written through a link; when the name is taken,
// ".1", ".2" ... up to ".99" is added. A place whose disk is full or that
// fails in any other way is left for the next one. Returns the path
// written, or empty when nothing is loaded or no place took the text.
std::string SaveRecoveryFile(const EditorState& s);

// Hangup, termination, interrupt and quit write the recovery file of the
// watched state, say where on standard error, and end the process by the
// signal. Called before the terminal is taken, so that its restoring
// handler runs first. A file too large for the user's file-size limit
// becomes a failed write (and so a recovery file), not the end of ORVAL.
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
