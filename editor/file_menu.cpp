// The file menu. A pass that chooses nothing (an empty answer, a refused
// name, a cancelled question) starts the next pass, which goes back to the
// start directory and redraws the help screen.
#include "editor/file_menu.h"

#include <cctype>

#include "editor/conversion_common.h"
#include "editor/engine.h"
#include "editor/help.h"
#include "editor/keys.h"
#include "editor/loading.h"
#include "editor/recovery.h"
#include "editor/saving.h"
#include "editor/screen.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace orval {

namespace {

constexpr pc::Place ENTER_START_DIR{0x1100, 0x0024};
constexpr pc::Place ENTER_PLAN_DIR{0x1100, 0x0a3b};
// read_menu_letter hands back only these letters, Enter or Escape, and act_on_letter has a case
// for each of them.
constexpr std::string_view MENU_LETTERS = "ABCDEFGIOPRST";

// Leave ends FileMenu. Chosen carries a name, which is empty after a refused name and so starts a
// new pass. Nothing also leads to a new pass through the empty name. AskName goes on to the typed
// name.
enum class Outcome { Leave, Chosen, Nothing, AskName };
struct Choice {
    Outcome outcome;
    std::string name;
};

Choice chosen(std::string name)
{
    return {Outcome::Chosen, std::move(name)};
}

// A question on the status row answered in a field of `width` at `col`.
std::string ask(EditorState& s, pc::Crt& crt, std::string_view text, int col, int width)
{
    // The answer is a one-line field that starts at column col of the status row. The field's
    // ending trims trailing blanks, and an 8-wide field whose number is too big comes back as "-".
    ShowMessage(s, crt, text);
    crt.go_to(col, status_row(s));
    s.FullScreen = false;
    s.FieldWidth = width;
    EditText(s, crt);
    return s.WorkLine;
}

void enter_plan_dir(EditorState& s, const std::string& range)
{
    // The directory is created only when entering it fails. If entering still fails after that,
    // the run stops through pc::fail.
    const std::string dir = s.StartDir + "\\" + range;
    if (!pc::dos::change_dir(dir)) {
        pc::dos::make_dir(dir);
        if (!pc::dos::change_dir(dir))
            pc::fail(pc::err::PATH_NOT_FOUND, ENTER_PLAN_DIR);
    }
    s.InPlanDir = true;
}

Choice plan(EditorState& s, pc::Crt& crt)
{
    // Both flags are set before the question. On an empty answer IsTemplate is cleared again, so
    // the next pass starts without it.
    s.IsTemplate = true;
    s.KindCode = "T9";
    std::string answer = ask(s, crt, s.PlanLabel + ": ", 14, 8);
    if (answer.empty()) {
        s.IsTemplate = false;
        return {Outcome::Nothing, {}};
    }
    // The loop starts at index 1 because the first character picks the subdirectory. For example,
    // "AB.1" becomes "AB_1.QVT" in the "A-B" directory.
    for (std::size_t i = 1; i < answer.size(); ++i)
        if (answer[i] == '.')
            answer[i] = '_';
    enter_plan_dir(s, PlanSubdirectory(answer[0]));
    return chosen(answer + ".QVT");
}

Choice template_kind(EditorState& s, pc::Crt& crt)
{
    // Any other edition chooses nothing, and the menu starts again.
    if (s.Edition != "HUJ" && s.Edition != "ZK")
        return {Outcome::Nothing, {}};
    s.KindCode = "T9";
    s.IsTemplate = true;
    const std::string answer = ask(s, crt, "General type of project to be templated: ", 42, 8);
    if (answer.empty()) {
        s.IsTemplate = false;
        return {Outcome::Nothing, {}};
    }
    return chosen(answer + ".QVT");
}

Choice balance_letter(EditorState& s, pc::Crt& crt)
{
    ShowMessage(s, crt, "(O)pening, (B)alance-Due-Closing, or (C)redit-Balance-Closing? ");
    // AskKey upper-cases the key, so lower-case letters are accepted too. Enter (13) and Escape
    // (27) fall to the default case.
    AskKey(s, crt, 'O', 'B', 'C', 13, 27);
    switch (s.LastKey) {
    case 'O': return chosen("M-BLOPEN.LTR");
    case 'B': return chosen("M-BLOWED.LTR");
    case 'C': return chosen("M-BLCRDT.LTR");
    default: return {Outcome::Nothing, {}};
    }
}

Choice custom_report(EditorState& s, pc::Crt& crt)
{
    s.KindCode = "TB";
    const std::string answer = ask(s, crt, "Custom Report to create or edit: ", 34, 8);
    if (answer.empty())
        return {Outcome::Nothing, {}};
    // IsReport is set only once a name is given; the key loop reads it and opens into the block
    // menu.
    s.IsReport = true;
    return chosen(answer + ".RPT");
}

Choice data_base(EditorState& s, pc::Crt& crt)
{
    const std::string answer = ask(
        s, crt, "Name of data base whose subjects you want to edit (A = drive A): ", 67, 8);
    if (answer.empty())
        return {Outcome::Nothing, {}};
    s.IsDataBase = true;
    // "A" in either case picks the file on drive A. Any other answer names a .QVD file in the DB
    // directory under the start directory.
    if (answer == "A" || answer == "a")
        return chosen("A:M-QVLITG.DAT");
    return chosen(s.StartDir + "\\DB\\" + answer + ".QVD");
}

Choice letter_s(EditorState& s, pc::Crt& crt)
{
    if (s.Edition == "JB")
        return data_base(s, crt);
    if (s.Edition == "YF")
        return chosen("M-QVCONF.DAT");
    // The field is three characters wide, so initials "JK" give "M-SGNJK.LTR".
    const std::string answer = ask(s, crt, "Employee Initials: ", 20, 3);
    if (answer.empty())
        return {Outcome::Nothing, {}};
    return chosen("M-SGN" + answer + ".LTR");
}

Choice letter_p(EditorState& s, pc::Crt& crt)
{
    if (s.Edition == "VOQ" || s.Edition == "UZ")
        return chosen("M-QVSERV.DAT");
    if (s.Edition == "ZK")
        return plan(s, crt);
    return chosen("M-QVPAYE.DAT");
}

Choice act_on_letter(EditorState& s, pc::Crt& crt, uint8_t letter)
{
    switch (letter) {
    case 13:
    // Enter and Escape both leave the menu.
    case 27: return {Outcome::Leave, {}};
    case 'A': return chosen("M-QVAREA.DAT");
    case 'B': return balance_letter(s, crt);
    case 'C': return custom_report(s, crt);
    case 'D': return chosen("M-QVDIAG.DAT");
    case 'E': return chosen("M-QVCODE.DAT");
    case 'F':
        // The kind code and the flag set here hold until start_pass clears the flags on the next
        // pass.
        s.KindCode = "T0";
        s.IsRecur = true;
        return chosen("RECUR.DAT");
    case 'G':
        s.KindCode = "TF";
        s.IsGroup = true;
        return chosen("GROUP.DAT");
    case 'I': return chosen("INCEXPNS.DAT");
    case 'P': return letter_p(s, crt);
    case 'R': return chosen("M-RETADD.LTR");
    case 'S': return letter_s(s, crt);
    case 'T': return template_kind(s, crt);
    default: return {Outcome::AskName, {}};
    }
}

// Waits for a letter of the menu, Enter or Escape; other keys are shown
// and passed over.
uint8_t read_menu_letter(EditorState& s, pc::Crt& crt)
{
    ShowMessage(s, crt,
                "Enter one of the letters in parentheses, or " + EnterSign() + " to MAIN MENU: ");
    for (;;) {
        GetKey(s, crt);
        TranslateKey(s, crt);
        const uint8_t k = s.LastKey;
        // A printable key is echoed and the cursor is stepped back over it, so the next key
        // overwrites it.
        if (k >= 32 && k <= 254) {
            put_text(crt, std::string(1, char(k)));
            crt.go_to(std::max(1, crt.where_col() - 1), crt.where_row());
        }
        const auto upper = uint8_t(std::toupper(k));
        // Enter and Escape come back unchanged by toupper; the upper != 0 test keeps a zero key
        // from ending the wait.
        if (k == 13 || k == 27 || (upper != 0 && MENU_LETTERS.find(char(upper)) != std::string_view::npos))
            return upper;
    }
}

Choice letter_menu(EditorState& s, pc::Crt& crt)
{
    // Set before the letter is read; a chosen entry may then replace KindCode.
    s.HeaderRows = 0;
    s.KindCode = "XX";
    return act_on_letter(s, crt, read_menu_letter(s, crt));
}

void refuse_name(EditorState& s, pc::Crt& crt)
{
    crt.machine().bell();
    ShowMessage(s, crt, "Invalid file name entered");
    crt.delay(3000);
}

// The typed (or command-line) name; Leave when a stand-alone run gets an
// empty answer.
Choice typed_name(EditorState& s, pc::Crt& crt)
{
    // start_pass clears CmdFile on every pass and fills it only once, so only the first pass can
    // skip the question.
    std::string name = s.CmdFile;
    if (name.empty()) {
        name = ask(s, crt, "Name of file to create or edit: ", 33, 60);
        // Only a stand-alone run (RunMark '\0') leaves on an empty answer. With a run mark the
        // empty name starts a new pass instead.
        const bool ended = s.LastKey == 27 || s.LastKey == 13;
        if (ended && name.empty() && s.RunMark == '\0')
            return {Outcome::Leave, {}};
    }
    // One character outside the allowed set refuses the whole name. The empty name that is
    // returned then starts a new pass.
    for (char c : name)
        if (!IsFileNameChar(c)) {
            refuse_name(s, crt);
            return chosen({});
        }
    return chosen(name);
}

// Makes the name's directory current; false (after telling the user)
// when there is no such directory.
bool enter_directory(EditorState& s, pc::Crt& crt, std::string& name)
{
    // Only the part after the last separator stays in name and BareName, and its directory is made
    // current.
    const NameParts parts = SplitDirectory(name);
    if (!parts.has_dir) {
        s.BareName.clear();
        return true;
    }
    name = parts.name;
    s.BareName = parts.name;
    if (pc::dos::change_dir(parts.dir))
        return true;
    crt.machine().bell();
    ShowMessage(s, crt, "no such path ");
    crt.delay(1000);
    return false;
}

void start_pass(EditorState& s, pc::Crt& crt)
{
    crt.window(1, 1, 80, 25);
    // Every pass goes back to the start directory; if that fails, the run stops through pc::fail.
    if (!pc::dos::change_dir(s.StartDir))
        pc::fail(pc::err::PATH_NOT_FOUND, ENTER_START_DIR);
    s.MenuShown = true;
    s.CmdFile.clear();
    s.WorkLine.clear();
    // The command line is read at most once per run, and only in a stand-alone run.
    if (s.RunMark == '\0' && !s.ParamTaken)
        TakeCommandLineFile(s);
    if (s.CmdFile.empty())
        ShowHelpScreen(s, crt);
    s.InPlanDir = s.IsTemplate = s.IsRecur = s.IsGroup = false;
    // A data base or a report chosen earlier must not change the headings
    // or the opening of the next file.
    s.IsDataBase = s.IsReport = false;
}

void name_the_file(EditorState& s, const std::string& name)
{
    s.FileName = UpperCase(name);
    // With no directory typed, BareName falls back to the first 14 characters of the upper-cased
    // name.
    if (s.BareName.empty())
        s.BareName = s.FileName.substr(0, 14);
    s.ShortName = ShortNameOf(s.FileName);
}

void edit_and_save(EditorState& s, pc::Crt& crt)
{
    WatchLoadedFile(s);
    ShowShortStatus(s, crt);
    EditBuffer(s, crt);
    // Only an editing run that ends with the save key writes the file. finish turns a save of
    // SAMPLE.RPT into Escape.
    if (s.LastKey == key::SAVE)
        SaveEditedFile(s, crt);
    ForgetLoadedFile(s);
}

} // namespace

std::string PlanSubdirectory(char first)
{
    // The cast keeps toupper away from negative char values. Examples: '7' gives "5-9", 'k' gives
    // "I-L", and any other character, punctuation included, gives "U-Z".
    const char c = char(std::toupper(static_cast<unsigned char>(first)));
    if (c >= '0' && c <= '4') return "0-4";
    if (c >= '5' && c <= '9') return "5-9";
    if (c == 'A' || c == 'B') return "A-B";
    if (c == 'C' || c == 'D') return "C-D";
    if (c >= 'E' && c <= 'H') return "E-H";
    if (c >= 'I' && c <= 'L') return "I-L";
    if (c == 'M' || c == 'N') return "M-N";
    if (c >= 'O' && c <= 'R') return "O-R";
    if (c == 'S' || c == 'T') return "S-T";
    return "U-Z";
}

bool IsFileNameChar(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    return c != '\0' && std::string_view("!#$%():@.-_\\/").find(c) != std::string_view::npos;
}

NameParts SplitDirectory(std::string_view typed)
{
    const std::size_t p = typed.find_last_of("\\/");
    if (p == std::string_view::npos)
        return {false, {}, std::string(typed)};
    NameParts parts;
    parts.has_dir = true;
    // A separator right after a drive colon keeps the drive's root: "A:\F.DAT" gives the directory
    // "A:\" and the name "F.DAT".
    if (p == 0)
        parts.dir = "\\";
    else if (typed[p - 1] == ':')
        parts.dir = std::string(typed.substr(0, 2)) + "\\";
    else
        parts.dir = std::string(typed.substr(0, p));
    parts.name = std::string(typed.substr(p + 1, 14));
    return parts;
}

std::string ShortNameOf(std::string_view file_name)
{
    // A drive prefix is dropped and 12 characters are kept, so "A:M-QVLITG.DAT" gives
    // "M-QVLITG.DAT". Without a drive, up to 14 characters are kept.
    if (file_name.size() >= 2 && file_name[1] == ':')
        return std::string(file_name.substr(2, 12));
    return std::string(file_name.substr(0, 14));
}

void TakeCommandLineFile(EditorState& s)
{
    // Only the first argument is used, cut to 80 characters. ParamTaken is set even when there is
    // no argument, so the command line is not read again.
    s.CmdFile = s.Args.empty() ? std::string() : s.Args[0].substr(0, 80);
    s.ParamTaken = true;
}

void FileMenu(EditorState& s, pc::Crt& crt)
{
    s.WrapOn = false;
    for (;;) {
        start_pass(s, crt);
        // The letter menu appears only under the '$' run mark; other runs go straight to the typed
        // name.
        Choice c = s.RunMark == '$' ? letter_menu(s, crt) : Choice{Outcome::AskName, {}};
        if (c.outcome == Outcome::AskName)
            c = typed_name(s, crt);
        if (c.outcome == Outcome::Leave) {
            // LastKey is 1 after leaving the menu, and 0 after a missing directory or a finished
            // edit.
            s.LastKey = 1;
            return;
        }
        std::string name = c.name;
        if (!enter_directory(s, crt, name)) {
            s.LastKey = 0;
            return;
        }
        if (name.empty())
            continue;
        name_the_file(s, name);
        LoadFileForEditing(s, crt);
        s.MenuShown = false;
        // Only a load that leaves 'Y' goes on to editing; any other answer starts a new pass.
        if (s.LastKey != 'Y')
            continue;
        edit_and_save(s, crt);
        s.LastKey = 0;
        return;
    }
}

} // namespace orval
