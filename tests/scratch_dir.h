// A fresh, empty directory that is the current one for a test's lifetime,
// removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace test_support {

class ScratchDir {
public:
    ScratchDir() : old_(std::filesystem::current_path())
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path()
                / ("pingal-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path old_;
    std::filesystem::path path_;
};

} // namespace test_support
