// The scratch directory of the targets that read files: made on first use,
// entered as the current directory, removed when the fuzzer ends. Being
// moved into it, a target wants its corpus and artifact paths absolute.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz {

class Sandbox {
public:
    Sandbox()
    {
        std::string pattern = (scratch_parent() / "qc-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        root_ = pattern;
        std::filesystem::current_path(root_);
    }
    ~Sandbox()
    {
        std::error_code ec;
        std::filesystem::current_path(root_.parent_path(), ec);
        std::filesystem::remove_all(root_, ec);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // Replaces the file with exactly these bytes.
    void write(const std::filesystem::path& name, std::string_view bytes) const
    {
        std::ofstream f(root_ / name, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), std::streamsize(bytes.size()));
        if (!f) {
            std::perror("sandbox write");
            std::abort();
        }
    }

private:
    // Memory-backed when possible: a disk file system makes rewriting a
    // file for every input cost milliseconds. $TMPDIR wins when set.
    static std::filesystem::path scratch_parent()
    {
        std::error_code ec;
        if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", ec) &&
            ::access("/dev/shm", W_OK) == 0)
            return "/dev/shm";
        return std::filesystem::temp_directory_path();
    }

    std::filesystem::path root_;
};

// One sandbox for the whole run: every input reuses it.
inline Sandbox& sandbox()
{
    static Sandbox s;
    return s;
}

} // namespace fuzz
