// The child's screen as the real terminal shows it, rebuilt from the
// child's output by libvterm's screen layer: cells, cursor, and the modes a
// host must respect when it draws over the screen and gives it back.
// libvterm's replies to the child's queries are dropped: the real terminal
// answers those.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <vterm.h>

#include "platform/resident/csi_limiter.h"
#include "platform/resident/scroll_skip.h"
#include "platform/resident/terminal_shadow.h"
#include "platform/resident/tracked_cell.h"

namespace pc::resident {

struct TerminalModes {
    bool origin = false;         // DECOM: positions relative to the scroll region
    bool app_cursor_keys = false; // DECCKM: arrows come as ESC O A
    bool autowrap = true;        // DECAWM
    bool cursor_visible = true;  // DECTCEM
    bool insert = false;         // IRM: characters push the rest of the row right
    bool reverse_screen = false; // DECSCNM: the whole screen shown inverted
    bool alt_screen = false;     // the alternate screen is in use
    bool operator==(const TerminalModes&) const = default;
};

struct ScreenSnapshot {
    int rows = 0;
    int cols = 0;
    std::vector<TrackedCell> cells; // row by row
    int cursor_row = 0;
    int cursor_col = 0;
    // The cursor sits past a character written in the last column: the
    // next character goes to the next row.
    bool pending_wrap = false;
    TerminalModes modes;
    std::string pen_sgr; // the child's current SGR pen
    Charsets charsets;   // G0, G1 and which is shifted in
    ExtrasTable extras;  // renditions beyond libvterm's, by TrackedCell::tag

    const TrackedCell& at(int row, int col) const
    {
        return cells[std::size_t(row * cols + col)];
    }
    bool operator==(const ScreenSnapshot&) const = default;
};

class ScreenTracker {
public:
    // `skip_scrolled`: output that certainly scrolls out of view before it
    // can be seen is not parsed (off only to compare against).
    ScreenTracker(int rows, int cols, bool skip_scrolled = true);
    ~ScreenTracker();
    ScreenTracker(const ScreenTracker&) = delete;
    ScreenTracker& operator=(const ScreenTracker&) = delete;

    void feed(std::string_view bytes);
    void resize(int rows, int cols);
    int rows() const { return rows_; }
    // How many of the child's bytes were never given to libvterm.
    std::size_t skipped() const { return skipped_; }
    int cols() const { return cols_; }

    // Only while the child's output is between sequences: the modes are
    // asked of libvterm with DECRQM, which must not land inside another one.
    ScreenSnapshot snapshot();
    TerminalModes modes();

private:
    struct VTermDeleter {
        void operator()(VTerm* vt) const { vterm_free(vt); }
    };

    static int on_damage(VTermRect rect, void* user);
    static int on_movecursor(VTermPos pos, VTermPos oldpos, int visible, void* user);
    static void on_output(const char* s, size_t len, void* user);
    bool ask_mode(int mode);
    std::string ask_setting(std::string_view setting);
    bool whole_screen_scrolls();
    void filter(std::string_view bytes);
    void write_filtered();
    std::vector<bool> tags_in_use() const;
    std::string pen_sgr() const;

    std::unique_ptr<VTerm, VTermDeleter> vt_;
    VTermScreen* screen_ = nullptr;
    VTermState* state_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    int rows_;
    int cols_;
    bool maybe_pending_wrap_ = false;
    VTermPos written_at_{-1, -1};
    bool capturing_ = false;
    std::string reply_;
    CsiLimiter limiter_;
    TerminalShadow shadow_;
    std::string shadowed_;
    std::string filtered_;
    bool skip_scrolled_;
    std::size_t skipped_ = 0;
};

} // namespace pc::resident
