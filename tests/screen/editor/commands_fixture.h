// The editor's screen fixture with the find, block, line-width, printing
// and shell commands wired as start-up wires them, in a fresh current
// directory; LPT1 goes to a file there.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/block.h"
#include "editor/commands.h"
#include "editor/find.h"
#include "editor_fixture.h"

namespace keys {
constexpr uint16_t F2 = 0x3C00, F4 = 0x3E00, F10 = 0x4400, ALT_D = 0x2000, CTRL_END = 0x7500;
}

// Each test runs in a fresh temporary directory that is also the current directory, with LPT1
// pointing at printer.prn there, and with the command hooks in s.Commands filled so that keys in
// the editor reach the real commands.
class CommandScreen : public EditorScreen {
protected:
    // The directory made by mkdtemp in SetUp; every file helper below resolves names against it,
    // and TearDown removes it.
    std::filesystem::path dir;
    // Saved before the change of directory, so that TearDown can leave dir before deleting it
    // rather than leave the process inside a removed directory.
    std::filesystem::path old_cwd;

    void SetUp() override
    {
        EditorScreen::SetUp();
        old_cwd = std::filesystem::current_path();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orval-commands-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in place, so pattern holds the made path
        // afterwards; a null result ends SetUp through the assertion before any state changes.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Relative names used by the commands, such as out.txt written by a shell command, land in
        // dir and so are removed with it.
        std::filesystem::current_path(dir);
        ::setenv("LPT1", (dir / "printer.prn").c_str(), 1);
        // The base fixture's SetUp leaves these hooks as EditorState has them; here they are set
        // to the commands that start-up uses.
        auto& c = s.Commands;
        c.LineWidthCommand = orval::LineWidthCommand;
        c.PrintCommand = orval::PrintCommand;
        c.DosShell = orval::DosShellCommand;
        c.FindMenu = orval::QuickMenuCommand;
        c.FindNext = orval::FindNext;
        c.BlockMenu = orval::BlockCommand;
        c.BlockHighlight = orval::PaintBlock;
    }
    void TearDown() override
    {
        ::unsetenv("LPT1");
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }

    void write_file(const std::string& name, const std::string& bytes)
    {
        // Binary mode keeps bytes such as \r\n unchanged; the temporary stream is closed at the
        // end of the statement, so the file is complete before a later read.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string read_file(const std::string& name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        // Reads the whole file; a missing file yields an empty string, because the stream fails at
        // once.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
    // Empty both when nothing was printed and when printer.prn was never created.
    std::string printed() const { return read_file("printer.prn"); }

    // Takes 1-based row and column, as the tests count them, and converts them to the 0-based
    // screen access.
    uint8_t attr(int r, int c) const { return pc::screen_attr(m, r - 1, c - 1); }
    // Switches to reverse colours only to read the attribute, then back, so crt is left in normal
    // colours whatever it had before.
    uint8_t reverse_attr()
    {
        orval::ReverseColors(s, crt);
        const uint8_t a = crt.text_attr();
        orval::NormalColors(s, crt);
        return a;
    }
    uint8_t normal_attr()
    {
        orval::NormalColors(s, crt);
        return crt.text_attr();
    }

    // Every cell of the screen, characters and attributes.
    std::vector<uint8_t> cells() const
    {
        // 25 rows by 80 columns gives 4000 bytes, a character then its attribute for each cell;
        // comparing two snapshots checks text and colours together.
        std::vector<uint8_t> all;
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                all.push_back(pc::screen_char(m, r, c));
                all.push_back(pc::screen_attr(m, r, c));
            }
        return all;
    }

    // The cursor moved to line n (from line 1) with the Down key.
    void down_to(int n) { key(keys::DOWN, n - 1); }
    // Ctrl-K followed by the single choice letter that the block menu reads.
    void ctrl_k(char choice)
    {
        ctrl('k');
        text(std::string(1, choice));
    }
};
