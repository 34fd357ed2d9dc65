// Paragraph refill: the paragraph that starts at the current line is
// joined and broken again into lines of up to FieldWidth characters.
#pragma once

#include <string>
#include <vector>

#include "editor/state.h"

namespace pc {
class Crt;
}

namespace orval {

// The refilled lines of a paragraph (its lines in order) for a width.
std::vector<std::string> refill_lines(const std::vector<std::string>& paragraph, int width);
// The last line of the paragraph that starts at line `first`.
int paragraph_end(const EditorState& s, int first);
// false when nothing was done: word wrap off, an empty current line, a
// field entry, or no room in the store for the longer paragraph (bell).
bool ReformatParagraph(EditorState& s, pc::Crt& crt);

} // namespace orval
