// A minimal file menu until the real one arrives: it takes the file named
// on the command line (or asks for a name), loads it into the store,
// edits it, and writes it back when the save is accepted.
#include <algorithm>
#include <cctype>

#include "editor/engine.h"
#include "editor/file_menu.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace orval {

namespace {

constexpr pc::Place SAVE_FILE{0x1200, 0x0042};

std::string upper(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// An empty answer means the user wants to leave.
std::string ask_file_name(EditorState& s, pc::Crt& crt)
{
    ShowMessage(s, crt, "Name of file to create or edit: ");
    crt.go_to(33, 25);
    s.FieldWidth = 60;
    EditText(s, crt);
    return s.WorkLine;
}

void load(EditorState& s, pc::Crt& crt)
{
    ClearStore(s);
    if (auto bytes = pc::dos::read_bytes(s.FileName)) {
        const std::string text(bytes->begin(), bytes->end());
        const auto lines = pc::dos::split_text(text, MAX_LINE);
        const auto count = std::min<std::size_t>(lines.size(), STORE_LINES);
        std::copy_n(lines.begin(), count, s.LineStore.begin() + 1);
    }
    s.HeaderRows = 0;
    s.WrapOn = false;
    set_edit_window(s, crt);
    DrawPage(s, crt, 1);
}

void save(EditorState& s)
{
    const std::vector<std::string> lines(s.LineStore.begin() + 1,
                                         s.LineStore.begin() + LastUsedLine(s) + 1);
    const std::string text = pc::dos::join_text(lines);
    if (int code = pc::dos::write_bytes_safely(s.FileName, {text.begin(), text.end()}))
        pc::fail(code, SAVE_FILE);
}

} // namespace

void TakeCommandLineFile(EditorState& s)
{
    s.CmdFile = s.Args.empty() ? std::string() : s.Args[0].substr(0, 80);
    s.ParamTaken = true;
}

void FileMenu(EditorState& s, pc::Crt& crt)
{
    s.WrapOn = false;
    crt.window(1, 1, 80, 25);
    pc::dos::change_dir(s.StartDir);
    s.MenuShown = true;
    s.CmdFile.clear();
    s.WorkLine.clear();
    if (s.RunMark == '\0' && !s.ParamTaken)
        TakeCommandLineFile(s);
    const std::string name = s.CmdFile.empty() ? ask_file_name(s, crt) : s.CmdFile;
    if (name.empty()) {
        s.LastKey = 1;
        return;
    }
    s.FileName = upper(name);
    const auto slash = s.FileName.find_last_of("\\/");
    s.BareName = (slash == std::string::npos ? s.FileName : s.FileName.substr(slash + 1)).substr(0, 14);
    s.ShortName = s.BareName;
    load(s, crt);
    s.MenuShown = false;
    ShowShortStatus(s, crt);
    EditBuffer(s, crt);
    if (s.LastKey == 28)
        save(s);
    s.LastKey = 0;
}

} // namespace orval
