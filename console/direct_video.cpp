// Direct access to video memory: texts, characters and attributes written
// into cells, screen text read back, and block moves of cells. On a CGA
// (unless the machine is snow-free) each access waits for a retrace seen
// on the status port, so that the display shows no snow.
#include "console/console.h"

namespace console {

namespace {

constexpr uint16_t STATUS_PORT = 0x3DA;
constexpr uint8_t HRETRACE = 0x01; // display disabled: horizontal retrace
constexpr uint8_t VRETRACE = 0x08;
// A status port that never changes would hang a real PC; here we give up.
constexpr int MAX_POLLS = 1000;

} // namespace

bool Console::snowy(uint16_t seg) const
{
    return s_.check_snow && (seg & 0xFF00) == 0xB800;
}

// One cell's access: at once in a vertical retrace, else at the start of
// the next horizontal retrace. Interrupts would be off for the cell; the
// machine runs no interrupt code in between, so there is nothing to mask.
void Console::wait_retrace_cell()
{
    if (m_->in(STATUS_PORT) & VRETRACE)
        return;
    wait_retrace_edge();
}

void Console::wait_retrace_edge()
{
    int polls = 0;
    while ((m_->in(STATUS_PORT) & HRETRACE) && ++polls < MAX_POLLS) {
    }
    while (!(m_->in(STATUS_PORT) & HRETRACE) && ++polls < MAX_POLLS) {
    }
}

uint32_t Console::cell_addr(int row0, int col0) const
{
    return pc::linear(s_.video_segment, 0) + uint32_t(row0 * s_.screen_columns + col0) * 2;
}

void Console::put_byte(uint32_t addr, uint8_t value, bool snow_safe)
{
    if (snow_safe)
        wait_retrace_cell();
    m_->mem().write(addr, value);
}

uint8_t Console::get_byte(uint32_t addr, bool snow_safe)
{
    if (snow_safe)
        wait_retrace_cell();
    return m_->mem().read(addr);
}

void Console::put_cell(uint32_t addr, uint8_t ch, uint8_t attr, bool snow_safe)
{
    if (snow_safe)
        wait_retrace_cell();
    m_->mem().write(addr, ch);
    m_->mem().write(addr + 1, attr);
}

void Console::write_at(std::string_view text, int row, int col, uint8_t attr)
{
    bool snow = snowy(s_.video_segment);
    uint32_t addr = cell_addr(row - 1, col - 1);
    for (char c : text) {
        put_cell(addr, uint8_t(c), attr, snow);
        addr += 2;
    }
}

void Console::write_at_in_window(std::string_view text, int row, int col, uint8_t attr)
{
    write_at(text, row + s_.window_min.y, col + s_.window_min.x, map_color(attr));
}

void Console::write_chars_at(std::string_view text, int row, int col)
{
    bool snow = snowy(s_.video_segment);
    uint32_t addr = cell_addr(row - 1, col - 1);
    for (char c : text) {
        put_byte(addr, uint8_t(c), snow);
        addr += 2;
    }
}

void Console::set_attributes_at(uint16_t count, int row, int col, uint8_t attr)
{
    bool snow = snowy(s_.video_segment);
    uint32_t addr = cell_addr(row - 1, col - 1) + 1;
    for (uint16_t i = 0; i < count; ++i, addr += 2)
        put_byte(addr, attr, snow);
}

std::string Console::read_screen_text(int count, int row, int col)
{
    bool snow = snowy(s_.video_segment);
    uint32_t addr = cell_addr(row - 1, col - 1);
    std::string text;
    for (int i = 0; i < count; ++i, addr += 2)
        text.push_back(char(get_byte(addr, snow)));
    return text;
}

void Console::move_screen_words(FarPtr source, FarPtr dest, uint16_t count)
{
    bool snow = snowy(source.seg) || snowy(dest.seg);
    uint32_t from = pc::linear(source.seg, source.off);
    uint32_t to = pc::linear(dest.seg, dest.off);
    pc::Memory& mem = m_->mem();
    auto move_cell = [&](uint32_t i) {
        if (snow)
            wait_retrace_edge();
        mem.write(to + 2 * i, mem.read(from + 2 * i));
        mem.write(to + 2 * i + 1, mem.read(from + 2 * i + 1));
    };
    // Overlapping moves towards higher addresses must start at the end.
    if (source.seg == dest.seg && from < to) {
        for (uint32_t i = count; i-- > 0;)
            move_cell(i);
    } else {
        for (uint32_t i = 0; i < count; ++i)
            move_cell(i);
    }
}

void Console::copy_to_buffer(uint32_t from, bool snow, uint8_t* to, uint16_t cells)
{
    pc::Memory& mem = m_->mem();
    for (uint32_t i = 0; i < 2u * cells; i += 2) {
        if (snow)
            wait_retrace_edge();
        to[i] = mem.read(from + i);
        to[i + 1] = mem.read(from + i + 1);
    }
}

void Console::copy_from_buffer(const uint8_t* from, uint32_t to, bool snow, uint16_t cells)
{
    pc::Memory& mem = m_->mem();
    for (uint32_t i = 0; i < 2u * cells; i += 2) {
        if (snow)
            wait_retrace_edge();
        mem.write(to + i, from[i]);
        mem.write(to + i + 1, from[i + 1]);
    }
}

} // namespace console
