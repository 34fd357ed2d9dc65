// Saving: every file is written beside the old one and renamed over it, so
// a failed save never leaves a half-written file for the scheduler.
#include "editor/saving.h"

#include <cctype>
#include <span>
#include <string>
#include <vector>

#include "editor/conversion_common.h"
#include "editor/engine.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace orval {

namespace {

constexpr pc::Place WRITE_TEXT{0x1400, 0x0087};
constexpr pc::Place DELETE_TEXT{0x1400, 0x00C2};
constexpr pc::Place WRITE_COPY{0x1400, 0x0151};
constexpr pc::Place WRITE_DERIVED{0x1400, 0x01E6};

void write_or_fail(std::string_view name, const std::vector<uint8_t>& bytes, pc::Place where)
{
    if (const int code = pc::dos::write_bytes_safely(name, bytes))
        pc::fail(code, where);
}

// The save-as question of a stand-alone run; false when the user gave up.
bool confirm_name(EditorState& s, pc::Crt& crt)
{
    if (s.RunMark == '$')
        return true;
    ShowMessage(s, crt, "Save as " + s.FileName + "? ");
    AskKey(s, crt, 'Y', 'N');
    if (s.LastKey == 'Y')
        return true;
    // The prompt borrows the field entry; the text being edited must come
    // back as it was for a save that goes on editing.
    const std::string work = s.WorkLine;
    const int col = s.CurCol;
    const bool full = s.FullScreen;
    const std::string prompt = "Name of file to which text is to be saved: ";
    ShowMessage(s, crt, prompt);
    crt.go_to(int(prompt.size()) + 1, status_row(s));
    s.FullScreen = false;
    s.FieldWidth = 14;
    s.WorkLine.clear();
    EditText(s, crt);
    const std::string answer = s.WorkLine;
    s.WorkLine = work;
    s.CurCol = col;
    s.FullScreen = full;
    if (answer.empty()) {
        s.LastKey = 'N';
        return false;
    }
    s.FileName = UpperCase(answer);
    return true;
}

// The text of lines 1..last with the progress shown; a run of empty lines
// counts as one step, as it is written in one go.
std::string text_with_progress(EditorState& s, pc::Crt& crt, std::span<const std::string> lines)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < lines.size()) {
        ShowMessage(s, crt, "Wait..." + std::to_string(i + 1));
        do
            out.push_back(lines[i++]);
        while (out.back().empty() && i < lines.size());
    }
    return pc::dos::join_text(out);
}

void write_text(EditorState& s, pc::Crt& crt, std::span<const std::string> lines)
{
    if (lines.empty()) {
        // Saving an empty store removes the file.
        if (pc::dos::file_exists(s.FileName))
            if (const int code = pc::dos::remove_file(s.FileName))
                pc::fail(code, DELETE_TEXT);
        return;
    }
    const std::string text = text_with_progress(s, crt, lines);
    write_or_fail(s.FileName, {text.begin(), text.end()}, WRITE_TEXT);
}

} // namespace

void CopyFileBytes(std::string_view source, std::string_view destination)
{
    const auto result = pc::dos::copy_file_safely(source, destination);
    if (result && *result != 0)
        pc::fail(*result, WRITE_COPY);
}

void SaveEditedFile(EditorState& s, pc::Crt& crt)
{
    if (!confirm_name(s, crt))
        return;
    const std::span<const std::string> store(s.LineStore.begin() + 1, STORE_LINES);
    const auto lines = store.first(UsedLineCount(store));
    const auto employees = EmployeeAbbreviations::FromSettings(s.Settings);
    const std::vector<DerivedFile> derived = DerivedFilesFor(s.ShortName, lines, employees);
    // Another editor saving the same files meanwhile waits for this save to
    // end, so that the scheduler never finds the files of two saves mixed.
    std::vector<std::string> names{s.FileName};
    for (const DerivedFile& file : derived)
        names.push_back(file.name);
    const pc::dos::FileSetLock lock(names);
    write_text(s, crt, lines);
    if (s.FileName.size() > 3 && s.FileName.ends_with("DAT"))
        CopyFileBytes(s.FileName, s.FileName.substr(0, s.FileName.size() - 3) + "DUP");
    for (const DerivedFile& file : derived)
        write_or_fail(file.name, file.bytes, WRITE_DERIVED);
}

} // namespace orval
