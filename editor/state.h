// The editor's run-wide state: one object shared by start-up, the file menu,
// the text buffer, the engine, the screen and the file services. Members
// carry the names the rest of the editor and its documentation use.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pc {
class Crt;
}

namespace orval {

constexpr int STORE_LINES = 661;    // lines 1..661
constexpr int LastEditLine = 658;   // the cursor never goes below it
constexpr int MAX_LINE = 79;        // longest stored line
constexpr int SETTINGS_SIZE = 995;  // bytes of Q-V-RATE.DAT that the editor reads

struct EditorState;

// Commands that belong to the file services (find, block, help, line width,
// printing, DOS shell). Each is optional: an unset command does nothing.
// The key translation keeps the cursor in place around them, so a command
// need not adjust CurCol itself.
using Command = std::function<void(EditorState&, pc::Crt&)>;
struct EditorCommands {
    Command ShowKindHelpFile; // F1 when the scheduler started the editor
    Command LineWidthCommand; // F4
    Command PrintCommand;     // F10
    Command DosShell;         // Alt-D
    Command HelpScreen;       // F1 when running by itself (code 30)
    Command FindMenu;         // ^Q
    Command FindNext;         // ^L
    Command BlockMenu;        // ^K
    Command BlockHighlight;   // redraw of the block highlight
    Command SaveEditedFile;   // ^K S, save and go on editing
};

struct SavedScreen {
    std::vector<uint8_t> cells; // 4096 bytes from VideoSegment:0
    int col = 1, row = 1;       // window-relative cursor
};

struct EditorState {
    // Start-up and run-wide settings.
    std::string Edition = "ZK";
    char RunMark = '\0';              // '$' when started by the scheduler
    std::string PlanLabel = "Case Number";
    std::string StartDir;
    uint16_t VideoSegment = 0xB800;
    int TextFg = 15;
    int TextBg = 0;
    int HighlightColor = 14;
    int LineWidth = 79;
    bool ParamTaken = false;
    std::vector<uint8_t> Settings;    // the whole settings record, when read
    std::vector<std::string> Args;    // command-line parameters

    // Text buffer. LineStore[0] is unused so that lines keep their numbers.
    std::array<std::string, STORE_LINES + 1> LineStore{};
    int CurLine = 1;
    std::string WorkLine;
    int HeaderRows = 0;
    bool PageDownDrawn = false;
    bool PageUpDrawn = false;
    int PageMark = 1;
    int TopLine = 1; // the line shown on the first text row

    // Engine.
    uint8_t LastKey = 0;
    bool FullScreen = false;
    int CurCol = 0;
    int FieldLeft = 0;
    int FieldWidth = 9;
    bool InsertOn = false;
    bool WrapOn = false;
    bool LiteralKey = false;
    bool PendingDelete = false;
    bool MenuShown = false;
    std::string CarryText;
    int CarryCols = 0;
    int TabStop = 99;

    // Screen.
    std::string MessageText;
    bool PrintEcho = false;
    std::string EchoDevice = "CON";
    std::optional<SavedScreen> Saved;

    // File menu.
    std::string KindCode;
    std::string FileName;
    std::string BareName;
    std::string ShortName;
    std::string CmdFile;
    bool IsTemplate = false;
    bool IsReport = false;
    bool InPlanDir = false;
    bool IsRecur = false;
    bool IsGroup = false;
    bool IsDataBase = false;
    // Where the store may go, in order, if the editor is stopped while this
    // file is loaded; empty when no file is loaded.
    std::vector<std::string> RecoveryPlaces;

    // Key translation presets for the find command.
    bool FindPreset = false;
    bool ErasePreset = false;

    // Find and block.
    std::string SearchText;
    int BlockFirst = 0;
    int BlockLast = 0;
    bool BlockShown = false;

    EditorCommands Commands;

    int PageHeight() const { return 24 - HeaderRows; }
};

} // namespace orval
