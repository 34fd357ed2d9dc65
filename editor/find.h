// The find command: a search text typed at the status row, looked for
// forward from the cursor without regard to case, and the erase to the
// end of the line that shares its prefix key (Ctrl-Q F, N, Y; F2,
// Ctrl-End, Ctrl-L).
#pragma once

#include <optional>
#include <string_view>

#include "editor/state.h"

namespace pc {
class Crt;
}

namespace orval {

constexpr std::size_t SEARCH_MAX = 20;
constexpr int LAST_SEARCH_LINE = 658;

struct Match {
    int line;
    int col; // 1-based
};

// The first occurrence of `upper` (already upper case) in lines `line` to
// 658, starting in `line` at column `col`; the later lines from column 1.
std::optional<Match> find_text(const EditorState& s, std::string_view upper, int line, int col);

void QuickMenuCommand(EditorState& s, pc::Crt& crt);
void FindNext(EditorState& s, pc::Crt& crt);

} // namespace orval
