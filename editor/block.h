// The block commands of Ctrl-K: a block of whole lines marked by its first
// and last line, shown in reverse or hidden, erased, copied or moved inside
// the store, written to a file; a file read in at the current line; save
// and continue, quit and done. The block is kept in memory while it is
// copied or moved.
#pragma once

#include <string>
#include <vector>

#include "editor/state.h"

namespace pc {
class Crt;
}

namespace orval {

inline const char* const BLOCK_MENU =
    "press (B)loc(K), (H)ide, mo(V)e, (C)opy, (Y)erase, (R)ead/(W)rite a block ";
inline const char* const REPORT_MODEL = "SAMPLE.RPT";

bool block_marked(const EditorState& s);
std::vector<std::string> block_lines(const EditorState& s);

// Store operations; each returns false and changes nothing when the store
// has no room (text would be pushed past the last line).
void erase_block(EditorState& s);
bool copy_block(EditorState& s, int at);
bool move_block(EditorState& s, int at);
bool insert_lines(EditorState& s, int at, const std::vector<std::string>& lines);

void BlockCommand(EditorState& s, pc::Crt& crt);
void PaintBlock(EditorState& s, pc::Crt& crt);

} // namespace orval
