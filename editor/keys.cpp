// Key translation: the PC's extended keys into WordStar-style control
// codes, the Alt-digit keys into double-line box characters, and the
// word-wrap and insert switches.
#include "editor/keys.h"

#include "editor/screen.h"
#include "platform/crt.h"

namespace orval {

ScanResult translate_scan(uint8_t scan)
{
    using A = ScanAction;
    switch (scan) {
    // Alt-digits follow the numeric keypad: 7 8 9 on top, 1 2 3 below.
    case 120: return {A::Code, 200};
    case 121: return {A::Code, 202};
    case 122: return {A::Code, 188};
    case 123: return {A::Code, 204};
    case 124: return {A::Code, 206};
    case 125: return {A::Code, 185};
    case 126: return {A::Code, 201};
    case 127: return {A::Code, 203};
    case 128: return {A::Code, 187};
    case 130: return {A::Code, 186};
    case 131: return {A::Code, 205};
    case 81: return {A::Code, key::PAGE_DOWN};
    case 73: return {A::Code, key::PAGE_UP};
    case 72: return {A::Code, key::UP};
    case 80: return {A::Code, key::DOWN};
    case 75: return {A::Code, key::LEFT};
    case 77: return {A::Code, key::RIGHT};
    case 115: return {A::Code, key::WORD_LEFT};
    case 116: return {A::Code, key::WORD_RIGHT};
    case 117: return {A::ErasePreset, key::FIND};
    case 83: return {A::Code, key::DELETE};
    case 60: return {A::FindPreset, key::FIND};
    case 61: return {A::Code, key::REFORMAT};
    case 63: return {A::Code, key::MERGE_LIST};
    case 64: return {A::Code, key::CTRL_V};
    case 65: return {A::Code, key::DELETE_WORD};
    case 67: return {A::Code, key::ERASE_LINE};
    case 107: return {A::Code, key::BLOCK};
    case 59:
    case 104: return {A::Help, 0};
    case 62: return {A::LineWidth, 0};
    case 68: return {A::Print, 0};
    case 32: return {A::DosShell, 0};
    case 82: return {A::ToggleInsert, 0};
    default: return {A::None, 0};
    }
}

void GetKey(EditorState& s, pc::Crt& crt)
{
    s.LastKey = crt.read_key();
}

namespace {

void run(EditorState& s, pc::Crt& crt, const Command& command)
{
    if (command)
        command(s, crt);
}

void toggle_wrap(EditorState& s, pc::Crt& crt)
{
    const int col = crt.where_col(), row = crt.where_row();
    s.WrapOn = !s.WrapOn;
    ShowShortStatus(s, crt);
    crt.go_to(col, row);
}

// Carries out an extended key; returns the command code left for the engine.
uint8_t act_on_scan(EditorState& s, pc::Crt& crt, uint8_t scan)
{
    const ScanResult r = translate_scan(scan);
    switch (r.action) {
    case ScanAction::Code:
        return r.code;
    case ScanAction::FindPreset:
        s.FindPreset = true;
        return r.code;
    case ScanAction::ErasePreset:
        s.ErasePreset = true;
        return r.code;
    case ScanAction::Help:
        if (s.RunMark != '$')
            return key::HELP;
        run(s, crt, s.Commands.ShowKindHelpFile);
        break;
    case ScanAction::LineWidth:
        run(s, crt, s.Commands.LineWidthCommand);
        break;
    case ScanAction::Print:
        run(s, crt, s.Commands.PrintCommand);
        break;
    case ScanAction::DosShell:
        run(s, crt, s.Commands.DosShell);
        break;
    case ScanAction::ToggleInsert:
        s.InsertOn = !s.InsertOn;
        break;
    case ScanAction::None:
        break;
    }
    // Nothing left for the engine: undo the advance of the key cycle so
    // that the cursor stays where it was.
    --s.CurCol;
    return 0;
}

} // namespace

void TranslateKey(EditorState& s, pc::Crt& crt)
{
    if (s.LastKey == key::WRAP) {
        toggle_wrap(s, crt);
        --s.CurCol;
        s.LastKey = 0;
        return;
    }
    if (s.LastKey == 0 && crt.key_pressed())
        s.LastKey = act_on_scan(s, crt, crt.read_key());
}

} // namespace orval
