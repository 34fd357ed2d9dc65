// The video BIOS (int 10h) on our text screen: modes, cursor, pages,
// scrolling, cell reads and writes, teletype output, fonts and the adapter
// identification calls. It keeps the BIOS data area and the CRT controller's
// cursor registers as the real BIOS does, so that programs which read or
// program them directly see the same state.
#include "platform/machine.h"

namespace pc {

namespace {
// Each display page takes 4 KiB of video memory, which 80 columns by 25 rows of two-byte cells
// (4000 bytes) fit in; set_mode stores it as the page size and function 05h multiplies the page
// number by it, so page 2 starts at 0x2000.
constexpr uint16_t PAGE_BYTES = 0x1000;
} // namespace

// Mode 7 uses the monochrome segment, every other mode the colour one; each cell is a character
// byte then an attribute byte, so page 1, row 2, column 5 at 80 columns lies at 0x1000 + (2 * 80 +
// 5) * 2 = 0x114A.
uint32_t Machine::cell_address(uint8_t page, int row, int col) const
{
    uint16_t seg = video_mode() == 7 ? SEG_MONO : SEG_COLOUR;
    uint32_t off = uint32_t(page) * PAGE_BYTES + uint32_t(row * screen_columns() + col) * 2;
    return linear(seg, 0) + off;
}

int Machine::cursor_col() const
{
    // The position comes from the CRT controller's cursor location minus its start address rather
    // than from the BIOS data area, so a program that writes those registers itself is followed;
    // with start 0x0800 and cursor 0x0850 at 80 columns this is row 1, column 0.
    int index = (crtc_[0x0E] << 8 | crtc_[0x0F]) - (crtc_[0x0C] << 8 | crtc_[0x0D]);
    int cols = screen_columns() ? screen_columns() : 80;
    return index < 0 ? 0 : index % cols;
}

int Machine::cursor_row() const
{
    int index = (crtc_[0x0E] << 8 | crtc_[0x0F]) - (crtc_[0x0C] << 8 | crtc_[0x0D]);
    int cols = screen_columns() ? screen_columns() : 80;
    return index < 0 ? 0 : index / cols;
}

bool Machine::cursor_visible() const
{
    // Bit 5 of the start line turns the cursor off; so does start > end.
    uint8_t start = crtc_[0x0A];
    return (start & 0x20) == 0 && (start & 0x1F) <= (crtc_[0x0B] & 0x1F);
}

// Turns the active page's cursor in the BIOS data area into CRTC registers: the page offset counts
// bytes but the controller counts cells, hence the halving, so page 1 (0x1000) starts at 0x800 and
// row 3, column 10 gives 0x800 + 250 = 0x8FA.
void Machine::program_crtc_cursor()
{
    uint8_t page = mem_.peek(SEG_BIOS_DATA, bda::ACTIVE_PAGE);
    uint16_t pos = mem_.peekw(SEG_BIOS_DATA, uint16_t(bda::CURSOR_POS + 2 * page));
    uint16_t start = uint16_t(mem_.peekw(SEG_BIOS_DATA, bda::PAGE_OFFSET) / 2);
    uint16_t index = uint16_t(start + (pos >> 8) * screen_columns() + (pos & 0xFF));
    crtc_[0x0C] = uint8_t(start >> 8);
    crtc_[0x0D] = uint8_t(start & 0xFF);
    crtc_[0x0E] = uint8_t(index >> 8);
    crtc_[0x0F] = uint8_t(index & 0xFF);
}

// The word keeps the row in its high byte and the column in its low byte; the controller is
// reprogrammed only for the active page, so a hidden page's cursor is remembered without moving
// the one on screen.
void Machine::set_cursor_pos(uint8_t page, uint8_t row, uint8_t col)
{
    mem_.pokew(SEG_BIOS_DATA, uint16_t(bda::CURSOR_POS + 2 * (page & 7)), uint16_t(row << 8 | col));
    if (page == mem_.peek(SEG_BIOS_DATA, bda::ACTIVE_PAGE))
        program_crtc_cursor();
}

// The high byte is the start scan line and the low byte the end one; the data area copy answers
// function 03h, the register copy is what cursor_visible reads.
void Machine::set_cursor_type(uint16_t type)
{
    mem_.pokew(SEG_BIOS_DATA, bda::CURSOR_TYPE, type);
    crtc_[0x0A] = uint8_t(type >> 8);
    crtc_[0x0B] = uint8_t(type & 0xFF);
}

void Machine::set_mode(uint8_t mode)
{
    // Bit 7 of the mode number asks to keep video memory as it is.
    bool clear = (mode & 0x80) == 0;
    mode &= 0x7F;
    mem_.poke(SEG_BIOS_DATA, bda::VIDEO_MODE, mode);
    mem_.pokew(SEG_BIOS_DATA, bda::COLUMNS, uint16_t(mode <= 1 ? 40 : 80));
    mem_.pokew(SEG_BIOS_DATA, bda::PAGE_SIZE, PAGE_BYTES);
    mem_.pokew(SEG_BIOS_DATA, bda::PAGE_OFFSET, 0);
    mem_.poke(SEG_BIOS_DATA, bda::ACTIVE_PAGE, 0);
    mem_.pokew(SEG_BIOS_DATA, bda::CRT_PORT, uint16_t(mode == 7 ? 0x3B4 : 0x3D4));
    const bool ega_class = adapter_.kind == Adapter::EGA || adapter_.kind == Adapter::VGA;
    if (ega_class && adapter_.active) {
        mem_.poke(SEG_BIOS_DATA, bda::ROWS_MINUS_1, 24);
        mem_.pokew(SEG_BIOS_DATA, bda::CHAR_HEIGHT, adapter_.kind == Adapter::VGA ? 16 : 14);
        // Only bit 0 of this byte is cleared; the other bits stay as they were.
        mem_.poke(SEG_BIOS_DATA, bda::EGA_INFO,
                  uint8_t(mem_.peek(SEG_BIOS_DATA, bda::EGA_INFO) & 0xFE));
    }
    for (int p = 0; p < 8; ++p)
        mem_.pokew(SEG_BIOS_DATA, uint16_t(bda::CURSOR_POS + 2 * p), 0);
    if (clear) {
        uint32_t base = linear(mode == 7 ? SEG_MONO : SEG_COLOUR, 0);
        // 0x8000 bytes are eight pages of PAGE_BYTES, all filled with spaces on attribute 7.
        for (uint32_t i = 0; i < 0x8000; i += 2) {
            mem_.write(base + i, ' ');
            mem_.write(base + i + 1, 0x07);
        }
    }
    set_cursor_type(mode == 7 ? 0x0B0C : 0x0607);
    // This comes after the eight cursor positions and the page have been reset, so the controller
    // shows page 0 at row 0, column 0.
    program_crtc_cursor();
}

void Machine::scroll(bool up, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                     uint8_t bottom, uint8_t right)
{
    int cols = screen_columns();
    int rows = screen_rows();
    if (right >= cols)
        right = uint8_t(cols - 1);
    if (bottom >= rows)
        bottom = uint8_t(rows - 1);
    if (top > bottom || left > right)
        return;
    int height = bottom - top + 1;
    // A count of 0, or one larger than the window, blanks the whole window; for rows 5 to 9 and 2
    // lines up, rows 7 to 9 move to 5 to 7 and rows 8 and 9 are blanked.
    int n = (lines == 0 || lines > height) ? height : lines;
    uint8_t page = mem_.peek(SEG_BIOS_DATA, bda::ACTIVE_PAGE);
    auto copy_row = [&](int from, int to) {
        for (int c = left; c <= right; ++c) {
            uint32_t s = cell_address(page, from, c), d = cell_address(page, to, c);
            mem_.write(d, mem_.read(s));
            mem_.write(d + 1, mem_.read(s + 1));
        }
    };
    auto blank_row = [&](int row) {
        for (int c = left; c <= right; ++c) {
            uint32_t d = cell_address(page, row, c);
            mem_.write(d, ' ');
            mem_.write(d + 1, attr);
        }
    };
    // Scrolling up copies top row first and scrolling down bottom row first, so each source row is
    // read before it is overwritten.
    if (up) {
        for (int row = top; row + n <= bottom; ++row)
            copy_row(row + n, row);
        for (int row = bottom - n + 1; row <= bottom; ++row)
            blank_row(row);
    } else {
        for (int row = bottom; row - n >= top; --row)
            copy_row(row - n, row);
        for (int row = top; row < top + n; ++row)
            blank_row(row);
    }
}

// Bell returns without moving the cursor; backspace stops at column 0 and erases nothing; a
// printable character wraps to the next row after the last column.
void Machine::teletype(uint8_t ch, uint8_t attr)
{
    uint8_t page = mem_.peek(SEG_BIOS_DATA, bda::ACTIVE_PAGE);
    uint16_t pos = mem_.peekw(SEG_BIOS_DATA, uint16_t(bda::CURSOR_POS + 2 * page));
    int row = pos >> 8, col = pos & 0xFF;
    int cols = screen_columns(), last = screen_rows() - 1;
    switch (ch) {
    case 7:
        host_->bell();
        return;
    case 8:
        if (col > 0)
            --col;
        break;
    case 13:
        col = 0;
        break;
    case 10:
        ++row;
        break;
    default: {
        uint32_t a = cell_address(page, row, col);
        mem_.write(a, ch);
        (void)attr; // text modes keep the cell's attribute
        if (++col >= cols) {
            col = 0;
            ++row;
        }
    }
    }
    if (row > last) {
        // The new line takes the attribute of the cell at the cursor.
        uint8_t fill = mem_.read(cell_address(page, last, col) + 1);
        scroll(true, 1, fill, 0, 0, uint8_t(last), uint8_t(cols - 1));
        row = last;
    }
    set_cursor_pos(page, uint8_t(row), uint8_t(col));
}

// Functions that are not listed, or not supported by the adapter, leave every register unchanged.
void Machine::int10(Regs& r)
{
    const bool ega_class = adapter_.kind == Adapter::EGA || adapter_.kind == Adapter::VGA;
    switch (r.ah()) {
    case 0x00:
        set_mode(r.al());
        break;
    case 0x01:
        set_cursor_type(r.cx);
        break;
    case 0x02:
        set_cursor_pos(r.bh(), r.dh(), r.dl());
        break;
    case 0x03: {
        uint16_t pos = mem_.peekw(SEG_BIOS_DATA, uint16_t(bda::CURSOR_POS + 2 * (r.bh() & 7)));
        r.dx = pos;
        r.cx = mem_.peekw(SEG_BIOS_DATA, bda::CURSOR_TYPE);
        break;
    }
    // The page is taken modulo 8; reprogramming the controller shows that page's own remembered
    // cursor.
    case 0x05: {
        uint8_t page = uint8_t(r.al() & 7);
        mem_.poke(SEG_BIOS_DATA, bda::ACTIVE_PAGE, page);
        mem_.pokew(SEG_BIOS_DATA, bda::PAGE_OFFSET, uint16_t(page * PAGE_BYTES));
        program_crtc_cursor();
        break;
    }
    case 0x06:
    case 0x07:
        scroll(r.ah() == 0x06, r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
        break;
    case 0x08: {
        uint8_t page = r.bh() & 7;
        uint16_t pos = mem_.peekw(SEG_BIOS_DATA, uint16_t(bda::CURSOR_POS + 2 * page));
        uint32_t a = cell_address(page, pos >> 8, pos & 0xFF);
        r.set_al(mem_.read(a));
        r.set_ah(mem_.read(a + 1));
        break;
    }
    // Function 09h writes CX copies of the character with attribute BL, 0Ah the character only;
    // copies run on across rows from the cursor, which does not move, and stop at the end of the
    // screen: at row 24, column 78 of 80 by 25 the index is 1998 of 2000 cells, so CX = 5 writes
    // two.
    case 0x09:
    case 0x0A: {
        uint8_t page = r.bh() & 7;
        uint16_t pos = mem_.peekw(SEG_BIOS_DATA, uint16_t(bda::CURSOR_POS + 2 * page));
        int index = (pos >> 8) * screen_columns() + (pos & 0xFF);
        int cells = screen_columns() * screen_rows();
        for (int i = 0; i < r.cx && index + i < cells; ++i) {
            uint32_t a = cell_address(page, 0, 0) + uint32_t(index + i) * 2;
            mem_.write(a, r.al());
            if (r.ah() == 0x09)
                mem_.write(a + 1, r.bl());
        }
        break;
    }
    case 0x0E:
        teletype(r.al(), r.bl());
        break;
    case 0x0F:
        r.set_al(uint8_t(video_mode()));
        r.set_ah(uint8_t(screen_columns()));
        r.set_bh(mem_.peek(SEG_BIOS_DATA, bda::ACTIVE_PAGE));
        break;
    // Only the data area changes: AL=30h reports height and rows, and low nibble 1, 2 or 4 picks
    // 14, 8 or 16 scan lines; rows are scan lines divided by height, so 8 lines on VGA give 400 /
    // 8 = 50 rows, stored as 49.
    case 0x11:
        if (!ega_class || !adapter_.active)
            break;
        if (r.al() == 0x30) {
            r.cx = mem_.peekw(SEG_BIOS_DATA, bda::CHAR_HEIGHT);
            r.set_dl(mem_.peek(SEG_BIOS_DATA, bda::ROWS_MINUS_1));
        } else {
            uint8_t fn = r.al() & 0x0F;
            int height = fn == 0x02 ? 8 : fn == 0x01 ? 14 : 16;
            if (fn != 0x01 && fn != 0x02 && fn != 0x04)
                break;
            int text_lines = adapter_.kind == Adapter::VGA ? 400 : 350;
            if (video_mode() == 7 && adapter_.kind == Adapter::EGA)
                text_lines = 350;
            mem_.pokew(SEG_BIOS_DATA, bda::CHAR_HEIGHT, uint16_t(height));
            mem_.poke(SEG_BIOS_DATA, bda::ROWS_MINUS_1, uint8_t(text_lines / height - 1));
        }
        break;
    case 0x12:
        // BH is 1 when bit 1 of the adapter byte is set; CX carries the low four switch bits.
        if (r.bl() == 0x10 && ega_class) {
            bool card_mono = (mem_.peek(SEG_BIOS_DATA, bda::EGA_INFO) & 0x02) != 0;
            r.set_bh(card_mono ? 1 : 0);
            r.set_bl(3); // 256 KiB
            r.cx = mem_.peek(SEG_BIOS_DATA, bda::EGA_SWITCHES) & 0x0F;
        } else if (r.bl() == 0x32
                   && (adapter_.kind == Adapter::VGA || adapter_.kind == Adapter::MCGA)) {
            r.set_al(0x12);
        }
        break;
    case 0x1C:
        if (adapter_.kind == Adapter::VGA) {
            r.set_al(0x1C);
            r.bx = 0x0010; // state buffer size in 64-byte blocks
        }
        break;
    default:
        break;
    }
}

} // namespace pc
