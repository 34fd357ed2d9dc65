// Saving the store: the text file up to its last non-empty line, the .DUP
// copy of a .DAT file, and the fixed-record files the scheduler reads
// instead of RECUR.DAT, GROUP.DAT and the address lists.
#pragma once

#include <string_view>

#include "editor/state.h"

namespace pc {
class Crt;
}

namespace orval {

// Writes FileName (after the save-as question when the editor runs by
// itself) and the files derived from it. LastKey is 'N' when the user gave
// up at the save-as prompt; nothing is written then. A file that cannot be
// written stops the editor with the run-time error report, the old file
// left whole.
void SaveEditedFile(EditorState& s, pc::Crt& crt);

// A byte-for-byte copy of source onto destination, whatever its size. A
// source that cannot be opened leaves everything as it is.
void CopyFileBytes(std::string_view source, std::string_view destination);

} // namespace orval
