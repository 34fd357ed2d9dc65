// Key reading and translation: a key read as one byte (an extended key as
// 0 and then its scan code), and the scan codes of extended keys turned
// into the engine's one-byte command codes.
#pragma once

#include <cstdint>

#include "editor/state.h"

namespace pc {
class Crt;
}

namespace orval {

// Command codes of the engine.
namespace key {
constexpr uint8_t WORD_LEFT = 1, REFORMAT = 2, PAGE_DOWN = 3, RIGHT = 4, UP = 5, WORD_RIGHT = 6,
                  DELETE = 7, BACKSPACE = 8, TAB = 9, BLOCK = 11, FIND_NEXT = 12, ENTER = 13,
                  CTRL_N = 14, LITERAL = 16, FIND = 17, PAGE_UP = 18, LEFT = 19,
                  DELETE_WORD = 20, CTRL_V = 22, WRAP = 23, DOWN = 24, ERASE_LINE = 25,
                  ESCAPE = 27, SAVE = 28, MERGE_LIST = 29, HELP = 30;
}

// What an extended key's scan code does.
enum class ScanAction {
    Code,         // becomes `code`
    FindPreset,   // ^Q with the find choice preset
    ErasePreset,  // ^Q with the erase choice preset
    Help,         // F1, Alt-F1
    LineWidth,    // F4
    Print,        // F10
    DosShell,     // Alt-D
    ToggleInsert, // Ins
    None,         // a key the editor does not use
};
struct ScanResult {
    ScanAction action;
    uint8_t code = 0;
};
ScanResult translate_scan(uint8_t scan);

// Waits for a key; LastKey := its first byte.
void GetKey(EditorState& s, pc::Crt& crt);
// Rewrites LastKey into a command code, carrying out the switches and the
// commands that do not depend on the editing state; 0 when nothing is left.
void TranslateKey(EditorState& s, pc::Crt& crt);

} // namespace orval
