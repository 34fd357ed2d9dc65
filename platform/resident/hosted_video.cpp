// Both text windows (B000h monochrome, B800h colour) show page 0 of the
// one screen there is; other pages are plain memory nobody sees.
#include "platform/resident/hosted_video.h"

#include <algorithm>

namespace pc::resident {

namespace {

// Offsets at or above this are in the colour window; subtracting it maps both windows onto the
// same page 0.
constexpr uint32_t COLOUR_WINDOW = 0x8000; // B800h relative to B000h

} // namespace

void HostedVideo::set_geometry(int rows, int cols)
{
    rows_ = rows;
    cols_ = cols;
    std::size_t n = std::size_t(rows * cols);
    base_.assign(n, Cell{});
    cells_.assign(n, Cell{});
    overlay_.assign(n, false);
    changed_.assign(n, false);
}

// A vector of any other size is ignored, so base_ keeps the rows x cols size that index() and the
// flag vectors assume.
void HostedVideo::set_base(std::vector<Cell> cells)
{
    if (cells.size() == base_.size())
        base_ = std::move(cells);
}

// On 80x25 the page holds 4000 bytes: offset 0x8000+3999 gives 3999, the attribute of cell 1999,
// while 0x8000+4000 gives -1 and goes to elsewhere_.
long HostedVideo::screen_byte(uint32_t offset) const
{
    uint32_t in_page = offset >= COLOUR_WINDOW ? offset - COLOUR_WINDOW : offset;
    if (in_page >= uint32_t(rows_ * cols_ * 2))
        return -1;
    return long(in_page);
}

uint8_t HostedVideo::read(uint32_t offset) const
{
    long b = screen_byte(offset);
    if (b < 0)
        return elsewhere_.read(offset);
    // Even bytes are characters and odd bytes attributes; a cell not yet written reads from base_.
    std::size_t i = std::size_t(b / 2);
    const Cell& c = overlay_[i] ? cells_[i] : base_[i];
    return b % 2 == 0 ? c.ch : c.attr;
}

void HostedVideo::write(uint32_t offset, uint8_t value)
{
    long b = screen_byte(offset);
    if (b < 0) {
        elsewhere_.write(offset, value);
        return;
    }
    std::size_t i = std::size_t(b / 2);
    // The first write to a cell copies its base into the overlay, so the other byte of the pair
    // keeps the child's value. It also marks the cell changed even when the value is unchanged, so
    // the cell gets drawn.
    if (!overlay_[i]) {
        cells_[i] = base_[i];
        overlay_[i] = true;
        changed_[i] = true;
    }
    uint8_t& byte = b % 2 == 0 ? cells_[i].ch : cells_[i].attr;
    if (byte != value) {
        byte = value;
        changed_[i] = true;
    }
}

// Each flag is cleared as it is reported, so a change is returned only once.
std::vector<HostedVideo::Pos> HostedVideo::take_changed()
{
    std::vector<Pos> out;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c)
            if (changed_[index(r, c)]) {
                changed_[index(r, c)] = false;
                out.push_back({r, c});
            }
    return out;
}

std::vector<HostedVideo::Pos> HostedVideo::overlay_cells() const
{
    std::vector<Pos> out;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c)
            if (overlay_[index(r, c)])
                out.push_back({r, c});
    return out;
}

CellRect HostedVideo::covered_rect() const
{
    // The rectangle starts inverted, so with no overlay cell it stays empty.
    CellRect rect{rows_, cols_, -1, -1};
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c)
            if (overlay_[index(r, c)]) {
                rect.top = std::min(rect.top, r);
                rect.left = std::min(rect.left, c);
                rect.bottom = std::max(rect.bottom, r);
                rect.right = std::max(rect.right, c);
            }
    return rect;
}

void HostedVideo::clear_overlay()
{
    // cells_ is kept, but the next write to a cell copies its base afresh.
    overlay_.assign(overlay_.size(), false);
    changed_.assign(changed_.size(), false);
}

} // namespace pc::resident
