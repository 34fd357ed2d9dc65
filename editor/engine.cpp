// The key loop of the editor: one cycle per key, in full-screen editing of
// the store or in a one-line field. Each cycle advances CurCol by one, so
// a command that leaves the cursor in place moves it back one ("stay").
#include "editor/engine.h"

#include <algorithm>
#include <cctype>

#include "editor/editing.h"
#include "editor/keys.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "platform/crt.h"
#include "platform/numbers.h"

namespace orval {

std::string NumericCore(std::string_view text)
{
    std::string core(text.substr(0, 12));
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (core.size() > 1 && !digit(core.front()))
        core.erase(core.begin());
    while (core.size() > 1 && !digit(core.back()))
        core.pop_back();
    return core;
}

bool number_too_big(std::string_view text)
{
    const auto n = pc::read_integer(NumericCore(text));
    return n && (*n > 32765 || *n < -32765);
}

int layout_tab_stop(int x, bool is_recur, bool is_template)
{
    static constexpr int RECUR[] = {39, 42, 45, 51, 57, 60, 66, 68, 70, 72, 74, 76, 78};
    static constexpr int OTHER[] = {6, 33, 43, 60, 65};
    static constexpr int TEMPLATE[] = {6, 33, 40, 54, 60, 65};
    auto first_after = [x](const auto& stops) {
        for (int s : stops)
            if (s > x)
                return s;
        return 99;
    };
    if (is_recur)
        return first_after(RECUR);
    return is_template ? first_after(TEMPLATE) : first_after(OTHER);
}

namespace {

char at(std::string_view line, int col)
{
    return col >= 1 && col <= int(line.size()) ? line[std::size_t(col - 1)] : ' ';
}

} // namespace

int word_left_column(std::string_view line, int col)
{
    int i = col - 1;
    while (i >= 1 && at(line, i) == ' ')
        --i;
    while (i >= 1 && at(line, i) != ' ')
        --i;
    return std::max(i, 1);
}

int word_right_column(std::string_view line, int col, int field_width)
{
    const int len = int(line.size());
    int i = col;
    while (i <= len && at(line, i) == ' ')
        ++i;
    while (i <= len && at(line, i) != ' ')
        ++i;
    return std::min(i, field_width - 1);
}

void AskKey(EditorState& s, pc::Crt& crt, uint8_t k1, uint8_t k2, uint8_t k3, uint8_t k4,
            uint8_t k5)
{
    // A question is not a key cycle: whatever the translation does to
    // CurCol must not move the cursor of the text being edited.
    const int saved_col = s.CurCol;
    for (;;) {
        GetKey(s, crt);
        if (s.LastKey >= 'a' && s.LastKey <= 'z')
            s.LastKey = uint8_t(s.LastKey - 32);
        TranslateKey(s, crt);
        if (s.LastKey >= 32 && s.LastKey <= 254) {
            put_text(crt, std::string(1, char(s.LastKey)));
            crt.go_to(std::max(1, crt.where_col() - 1), crt.where_row());
        }
        if (s.LastKey == key::CTRL_V)
            s.LastKey = key::SAVE;
        if (s.LastKey == key::LITERAL)
            TogglePrintEcho(s, crt);
        const uint8_t k = s.LastKey;
        if (k != 0 && (k == k1 || k == k2 || k == k3 || k == k4 || k == k5))
            break;
    }
    s.CurCol = saved_col;
}

void EditBuffer(EditorState& s, pc::Crt& crt)
{
    ShowShortStatus(s, crt);
    s.FullScreen = true;
    s.TopLine = 1;
    s.PageDownDrawn = s.PageUpDrawn = false;
    s.PageMark = 1;
    crt.go_to(1, 1);
    s.FieldWidth = s.LineWidth;
    EditText(s, crt);
    s.FullScreen = false;
}

void EditText(EditorState& s, pc::Crt& crt)
{
    Editing e(s, crt);
    e.run();
}

} // namespace orval
