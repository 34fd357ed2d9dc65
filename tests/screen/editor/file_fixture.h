// The editor's screen fixture in a fresh directory of its own, which is
// current and is StartDir; files are written and read back as bytes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "editor_fixture.h"

class FileScreen : public EditorScreen {
protected:
    std::filesystem::path dir;
    std::filesystem::path old_cwd;

    void SetUp() override
    {
        EditorScreen::SetUp();
        old_cwd = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "orval-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        std::filesystem::current_path(dir);
        s.StartDir = dir.string();
    }
    void TearDown() override
    {
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }

    void write_file(const std::filesystem::path& name, const std::string& bytes)
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string read_file(const std::filesystem::path& name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::filesystem::path& name) const
    {
        return std::filesystem::exists(dir / name);
    }
    // n lines "line 1" .. "line n", each ended by CR LF.
    static std::string numbered_lines(int n)
    {
        std::string t;
        for (int i = 1; i <= n; ++i)
            t += "line " + std::to_string(i) + "\r\n";
        return t;
    }
    uint8_t attr(int r, int c) const { return pc::screen_attr(m, r - 1, c - 1); }
};
