// Helpers for tests of PINGAL's box in tmux: a scratch folder, what tmux
// shows of a pane (cells with their attributes, cursor and modes), and the
// box popped up and taken down.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "tmux_session.h"

namespace e2e {

inline const std::string PINGAL = BIN_DIR "/pingal";
inline constexpr const char* BOX_MARK = "Pingal (tm)";

class ScratchDir {
public:
    ScratchDir()
    {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path()
                / ("pingal-restore-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string write(const std::string& name, const std::string& text) const
    {
        std::ofstream(path_ / name) << text;
        return (path_ / name).string();
    }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// What tmux shows: every row with its SGR, and the cursor and modes.
struct Look {
    std::string cells;
    std::string state;
    bool operator==(const Look&) const = default;
};

inline void PrintTo(const Look& l, std::ostream* os)
{
    *os << l.state;
}

inline Look look(const TmuxSession& s)
{
    return {s.screen(true),
            s.format("cursor #{cursor_x},#{cursor_y} visible=#{cursor_flag} insert=#{insert_flag}"
                     " alt=#{alternate_on} origin=#{origin_flag} wrap=#{wrap_flag}"
                     " keypad=#{keypad_cursor_flag} region=#{scroll_region_upper}-"
                     "#{scroll_region_lower}")};
}

// The look once two captures in a row agree.
inline Look settled_look(const TmuxSession& s)
{
    Look last = look(s);
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Look now = look(s);
        if (now == last)
            return now;
        last = now;
    }
    return last;
}

// The rows that differ, for a readable failure.
inline std::string differences(const Look& a, const Look& b)
{
    std::string out;
    if (a.state != b.state)
        out += "state: " + a.state + "\n    vs " + b.state + "\n";
    std::istringstream x(a.cells), y(b.cells);
    std::string rx, ry;
    for (int row = 1;; ++row) {
        bool more_x = bool(std::getline(x, rx));
        bool more_y = bool(std::getline(y, ry));
        if (!more_x && !more_y)
            break;
        if (rx != ry)
            out += "row " + std::to_string(row) + ": " + rx + "\n    vs " + ry + "\n";
        rx.clear();
        ry.clear();
    }
    return out;
}

// Alt-B, then Escape once the box is up.
inline ::testing::AssertionResult pop_box(const TmuxSession& s)
{
    s.send_keys({"M-b"});
    if (!s.wait_for(BOX_MARK))
        return ::testing::AssertionFailure() << "no box:\n" << s.screen();
    s.send_keys({"Escape"});
    if (!s.wait_gone(BOX_MARK))
        return ::testing::AssertionFailure() << "the box stays:\n" << s.screen();
    return ::testing::AssertionSuccess();
}

} // namespace e2e
