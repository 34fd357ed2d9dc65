// Video memory of a resident procedure: reads see the child's screen as it
// was when the procedure started (its tracked cells as the PC would hold
// them), writes go to an overlay of cells the procedure drew. The host
// sends changed overlay cells to the terminal and, when the procedure ends,
// repaints what the overlay covered from the tracked cells.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/ansi_writer.h"
#include "platform/memory.h"

namespace pc::resident {

struct CellRect {
    int top = 0, left = 0, bottom = -1, right = -1; // inclusive; empty when bottom < top
    bool empty() const { return bottom < top || right < left; }
};

class HostedVideo : public VideoRam {
public:
    // The text screen procedures see: rows x cols of the terminal's top left.
    void set_geometry(int rows, int cols);
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // What reads show where the overlay has nothing.
    void set_base(std::vector<Cell> cells); // rows x cols, row by row

    uint8_t read(uint32_t offset) const override;
    void write(uint32_t offset, uint8_t value) override;

    bool covered(int row, int col) const { return overlay_[index(row, col)]; }
    Cell cell(int row, int col) const { return cells_[index(row, col)]; }
    // The cells drawn since the last call, in screen order.
    struct Pos {
        int row, col;
    };
    std::vector<Pos> take_changed();
    // Every cell the overlay holds, changed or not (for a redraw).
    std::vector<Pos> overlay_cells() const;
    // The smallest rectangle around the overlay.
    CellRect covered_rect() const;
    // Forget the overlay: reads show the base again.
    void clear_overlay();

private:
    std::size_t index(int row, int col) const { return std::size_t(row * cols_ + col); }
    // Offset in the window to a cell of the screen, or -1 outside it.
    long screen_byte(uint32_t offset) const;

    int rows_ = 25;
    int cols_ = 80;
    std::vector<Cell> base_ = std::vector<Cell>(25 * 80);
    std::vector<Cell> cells_ = std::vector<Cell>(25 * 80); // overlay contents
    std::vector<bool> overlay_ = std::vector<bool>(25 * 80);
    std::vector<bool> changed_ = std::vector<bool>(25 * 80);
    PlainVideoRam elsewhere_; // other pages and the other adapter's window
};

} // namespace pc::resident
