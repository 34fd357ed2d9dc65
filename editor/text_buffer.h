// The text store of 661 lines, the working line, and the page arithmetic
// that maps lines onto the rows of the text window.
#pragma once

#include "editor/state.h"

namespace orval {

void StoreWorkLine(EditorState& s);
void LoadWorkLine(EditorState& s);
void ClearStore(EditorState& s);

// A line can be opened only while the last slot is free: its text would
// otherwise have nowhere to go.
bool CanOpenLine(const EditorState& s);
// Lines n+1..660 move down one place; line n+1 keeps its text until the
// caller overwrites it. The caller checks CanOpenLine first.
void OpenLineAfter(EditorState& s, int n);
void DeleteLine(EditorState& s, int n);
// Line n split before character position c (1-based).
void SplitLine(EditorState& s, int n, int c);
void EndCleanup(EditorState& s);
// The last line holding text, 0 when the store is empty.
int LastUsedLine(const EditorState& s);

// Page arithmetic for a window of page_height rows.
int AlignedPageStart(int n, int page_height);
bool IsAlignedPageStart(int n, int page_height);
bool IsAlignedPageEnd(int n, int page_height);
// The first line of a page that begins at n, moved up so that the page
// ends at the last editable line when it would reach beyond it.
int AnchoredPageStart(int n, int page_height);
// PgDn and PgUp targets from line n; 0 when the move is not allowed.
int PageDownTarget(int n, int page_height);
int PageUpTarget(int n, int page_height);

} // namespace orval
