// Screen rectangles saved into a buffer and put back (how a pop-up leaves
// the screen under it as it was), and framed boxes with a centred title.
#include "console/console.h"

#include <algorithm>

namespace console {

namespace {
constexpr int MAX_EDGE = 80; // top and bottom edges are strings of at most 80
} // namespace

bool Console::save_region(int x1, int y1, int x2, int y2, bool allocate, RegionBuffer& buffer)
{
    int width = x2 - x1 + 1;
    int height = y2 - y1 + 1;
    if (width < 1 || height < 1)
        return false;
    std::size_t size = std::size_t(width) * std::size_t(height) * 2;
    if (allocate) {
        if (size > opt_.heap_free)
            return false;
        opt_.heap_free -= uint32_t(size);
        buffer.assign(size, 0);
    } else if (buffer.size() < size) {
        // A buffer too small would have its neighbours overwritten; grow it.
        buffer.resize(size, 0);
    }
    bool snow = snowy(s_.video_segment);
    for (int y = y1; y <= y2; ++y)
        copy_to_buffer(cell_addr(y - 1, x1 - 1), snow,
                       buffer.data() + std::size_t(y - y1) * std::size_t(width) * 2,
                       uint16_t(width));
    return true;
}

void Console::restore_region(int x1, int y1, int x2, int y2, bool release, RegionBuffer& buffer)
{
    int width = x2 - x1 + 1;
    int height = y2 - y1 + 1;
    if (width < 1 || height < 1)
        return;
    std::size_t size = std::size_t(width) * std::size_t(height) * 2;
    bool snow = snowy(s_.video_segment);
    // Only whole rows that the buffer holds go back.
    int rows = int(std::min(size, buffer.size()) / (std::size_t(width) * 2));
    for (int i = 0; i < rows; ++i)
        copy_from_buffer(buffer.data() + std::size_t(i) * std::size_t(width) * 2,
                         cell_addr(y1 - 1 + i, x1 - 1), snow, uint16_t(width));
    if (release) {
        opt_.heap_free += uint32_t(size);
        buffer.clear();
        buffer.shrink_to_fit();
    }
}

void Console::draw_frame(int x1, int y1, int x2, int y2, uint8_t frame_attr, uint8_t title_attr,
                         std::string_view title)
{
    int width = x2 - x1 + 1;
    if (width < 2)
        return;
    const auto& fc = opt_.frame_chars;
    auto edge = [&](uint8_t left, uint8_t right) {
        std::string s(1, char(left));
        s.append(std::size_t(width - 2), char(fc[4]));
        s.push_back(char(right));
        s.resize(std::min<std::size_t>(s.size(), MAX_EDGE));
        return s;
    };
    write_at(edge(fc[0], fc[2]), y1, x1, frame_attr);
    std::string side(1, char(fc[5]));
    for (int y = y1 + 1; y <= y2 - 1; ++y) {
        write_at(side, y, x1, frame_attr);
        write_at(side, y, x2, frame_attr);
    }
    if (y2 > y1)
        write_at(edge(fc[1], fc[3]), y2, x1, frame_attr);
    if (title.empty())
        return;
    std::string_view cut = title.substr(0, std::size_t(width - 2));
    write_at(cut, y1, x1 + (width - int(cut.size())) / 2, title_attr);
}

} // namespace console
