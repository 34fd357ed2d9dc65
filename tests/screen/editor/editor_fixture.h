// A headless machine with the editor's state and console, a store filled
// by the test, and a key script; the run ends when the script does.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "editor/engine.h"
#include "editor/screen.h"
#include "editor/state.h"
#include "editor/text_buffer.h"
#include "platform/crt.h"
#include "platform/host/headless.h"

namespace keys {
constexpr uint16_t UP = 0x4800, DOWN = 0x5000, LEFT = 0x4B00, RIGHT = 0x4D00, PGUP = 0x4900,
                   PGDN = 0x5100, DEL = 0x5300, INS = 0x5200, F1 = 0x3B00, F3 = 0x3D00,
                   F5 = 0x3F00, F6 = 0x4000, F7 = 0x4100, F8 = 0x4200, F9 = 0x4300,
                   CTRL_LEFT = 0x7300, CTRL_RIGHT = 0x7400, ALT_5 = 0x7C00, ALT_0 = 0x8100;
}

class EditorScreen : public ::testing::Test {
protected:
    pc::HeadlessHost host;
    pc::FakeClock clock;
    pc::Machine m{host, clock};
    pc::Crt crt{m};
    orval::EditorState s;

    void SetUp() override
    {
        s.FileName = "TEST.TXT";
        s.BareName = "TEST.TXT";
    }

    void lines(std::initializer_list<std::string> text)
    {
        int n = 1;
        for (const auto& t : text)
            s.LineStore[n++] = t;
    }
    void fill_store(int last)
    {
        for (int n = 1; n <= last; ++n)
            s.LineStore[n] = "line " + std::to_string(n);
    }

    void key(uint16_t word, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            host.type_word(word);
    }
    void text(const std::string& t) { host.type_text(t); }
    void ctrl(char letter) { host.type_word(pc::key_word_for_char(uint8_t(letter - 'a' + 1))); }
    void abandon() { text("\x1bY"); }

    // Full-screen editing of the store, as the file menu starts it.
    // Returns whether the engine returned (rather than ran out of keys).
    bool edit()
    {
        orval::set_edit_window(s, crt);
        orval::DrawPage(s, crt, 1);
        try {
            orval::EditBuffer(s, crt);
            return true;
        } catch (const pc::InputExhausted&) {
            return false;
        }
    }

    // One field entry of `width` at the status row's column `col`.
    bool field(int col, int width)
    {
        crt.window(1, 1, 80, 25);
        orval::ShowMessage(s, crt, "Prompt: ");
        crt.go_to(col, 25);
        s.FieldWidth = width;
        try {
            orval::EditText(s, crt);
            return true;
        } catch (const pc::InputExhausted&) {
            return false;
        }
    }

    // Screen row (1-based) without trailing blanks.
    std::string row(int r) const
    {
        std::string t = pc::screen_row(m, r - 1);
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
    int cursor_col() const { return m.cursor_col() + 1; }
    int cursor_row() const { return m.cursor_row() + 1; }
};
