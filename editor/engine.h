// The editing engine: the one key loop that changes text, in full-screen
// editing of the store or in one-line field entry, plus the wait for one
// of a few answer keys and the number check of short fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/state.h"

namespace pc {
class Crt;
}

namespace orval {

inline const char* const ABANDON_QUESTION =
    "You want to abandon this file without saving the changes you've made? ";
inline const char* const SAVE_QUESTION = "You want to save this file now? ";
inline const char* const TOO_BIG_MESSAGE = "That number is too big ";

void EditBuffer(EditorState& s, pc::Crt& crt);
void EditText(EditorState& s, pc::Crt& crt);
// Waits until the key (upper-cased and translated) is one of the keys
// named; 0 names no key. The answer is left in LastKey.
void AskKey(EditorState& s, pc::Crt& crt, uint8_t k1, uint8_t k2 = 0, uint8_t k3 = 0,
            uint8_t k4 = 0, uint8_t k5 = 0);

// The first 12 characters, with non-digits stripped from both ends (one
// character always remains).
std::string NumericCore(std::string_view text);
// Whether a short field's number would overflow the scheduler's 16-bit
// plan and case numbers.
bool number_too_big(std::string_view text);

// The Tab stop of the scheduler's data-file layouts for screen column x;
// 99 when no stop follows.
int layout_tab_stop(int x, bool is_recur, bool is_template);
// Word moves over the text at 1-based columns; they return the new column.
int word_left_column(std::string_view line, int col);
int word_right_column(std::string_view line, int col, int field_width);

} // namespace orval
