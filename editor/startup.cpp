// Start-up and main loop: the state that lasts for the whole run, then one
// file-menu pass after another with fresh per-file state, until the menu
// reports that the user wants to leave.
#include "editor/startup.h"

#include <cstdio>

#include "editor/block.h"
#include "editor/commands.h"
#include "editor/file_menu.h"
#include "editor/find.h"
#include "editor/help.h"
#include "editor/recovery.h"
#include "editor/saving.h"
#include "editor/screen.h"
#include "editor/settings.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/runtime.h"

namespace orval {

void apply_command_line(EditorState& s, const std::vector<std::string>& args)
{
    const std::string first = args.size() > 0 ? args[0] : "";
    const std::string second = args.size() > 1 ? args[1] : "";
    s.ParamTaken = false;
    s.RunMark = '\0';
    if (first.starts_with("*")) {
        s.Edition = first.substr(1, 14);
        s.RunMark = '$';
        s.ParamTaken = true;
    }
    s.PlanLabel = second == "P" ? "    Project" : "Case Number";
}

void StartUp(EditorState& s, pc::Machine& m, const std::vector<std::string>& args)
{
    s.Edition = "ZK";
    s.ShortName.clear();
    s.StartDir = pc::dos::current_dir();
    DetectVideoSegment(s, m);
    s.Args = args;
    apply_command_line(s, args);
    s.IsTemplate = s.IsReport = s.InPlanDir = s.IsRecur = s.IsGroup = false;
    s.InsertOn = false;
    s.LineWidth = 79;
    s.TextBg = 0;
    s.TextFg = 15;
    ReadSettings(s);
    s.Commands.LineWidthCommand = LineWidthCommand;
    s.Commands.PrintCommand = PrintCommand;
    s.Commands.DosShell = DosShellCommand;
    s.Commands.FindMenu = QuickMenuCommand;
    s.Commands.FindNext = FindNext;
    s.Commands.BlockMenu = BlockCommand;
    s.Commands.BlockHighlight = PaintBlock;
    s.Commands.SaveEditedFile = SaveEditedFile;
}

namespace {

void reset_per_file_state(EditorState& s)
{
    s.HeaderRows = 0;
    s.SearchText.clear();
    s.FindPreset = s.ErasePreset = false;
    s.PrintEcho = false;
    OpenEchoChannel(s);
    s.FieldWidth = 9;
    s.FullScreen = false;
    s.FileName.clear();
    s.BlockShown = false;
    s.BlockFirst = s.BlockLast = 0;
}

void main_loop(EditorState& s, pc::Crt& crt)
{
    do {
        crt.window(1, 1, 80, 25);
        reset_per_file_state(s);
        NormalColors(s, crt);
        crt.clear_window();
        FileMenu(s, crt);
    } while (s.LastKey != 1);
}

// The editor is ending before the user saved: the text goes to a recovery
// file, and the user is told where.
void keep_text(const EditorState& s, pc::Machine& m)
{
    if (s.RecoveryPlaces.empty())
        return;
    const std::string path = SaveRecoveryFile(s);
    const std::string note = path.empty() ? std::string("orval: the text being edited could not be saved anywhere\n")
                                          : "orval: the text being edited was saved in " + path + "\n";
    // Said after the terminal is given back, so that it stays readable.
    m.at_exit([note] { std::fputs(note.c_str(), stderr); });
}

} // namespace

int EditorMain(pc::Machine& m, const std::vector<std::string>& args)
{
    EditorState s;
    pc::Crt crt(m);
    StartUp(s, m, args);
    s.Commands.HelpScreen = ShowHelpScreen;
    s.Commands.ShowKindHelpFile = ShowKindHelpFile;
    const RecoveryWatch watch(s);
    try {
        main_loop(s, crt);
    } catch (const pc::RuntimeError&) {
        keep_text(s, m);
        throw;
    } catch (const pc::HangUp&) {
        keep_text(s, m);
        throw;
    }
    NormalColors(s, crt);
    crt.window(1, 1, 80, 25);
    crt.clear_window();
    return 0;
}

} // namespace orval
