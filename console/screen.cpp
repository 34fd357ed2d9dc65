// Start-up of the console library and detection of the display: the machine
// test for snow-free BIOSes, the video mode and page, the adapter (MDA, CGA,
// MCGA, EGA, VGA) and its row count, and the mode, font and page changes.
#include "console/console.h"

namespace console {

namespace {

// The video BIOS, as the layer calls it: registers in and out.
pc::Regs int10(pc::Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0)
{
    pc::Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    // Every register not set here keeps its default; the caller reads the BIOS results from the
    // returned copy.
    m.int10(r);
    return r;
}

// Compares the signature byte by byte from seg:off; an empty signature always matches.
bool rom_says(const pc::Memory& mem, uint16_t seg, uint16_t off, std::string_view sig)
{
    for (std::size_t i = 0; i < sig.size(); ++i)
        if (mem.peek(seg, uint16_t(off + i)) != uint8_t(sig[i]))
            return false;
    return true;
}

} // namespace

Console::Console(pc::Machine& m) : m_(&m)
{
    screen_init();
}

void Console::screen_init()
{
    s_.check_break = true;
    s_.check_eof = false;
    s_.direct_video = true;

    // COMPAQ and Zenith BIOSes drive CGA memory without snow.
    s_.snow_free_machine = rom_says(m_->mem(), 0xFFFE, 0x000A, "COMPAQ")
                           || rom_says(m_->mem(), 0xFB00, 0x0000, "Zenith");

    keyboard_init();

    // A starting value only; redetect_video replaces it with the column count the BIOS reports.
    s_.screen_columns = 80;
    redetect_video();
    // The attribute at the cursor on the active page, with bit 7 cleared, becomes both the current
    // and the normal attribute.
    pc::Regs r = int10(*m_, 0x0800, uint16_t(s_.active_page << 8));
    s_.current_attr = uint8_t(r.ah() & 0x7F);
    s_.normal_attr = s_.current_attr;

    install_break_handler();
    calibrate_delay();

    attach_console(input_);
    attach_console(output_);
    input_.open_input();
    output_.open_output();

    // Some BIOSes leave a cursor type that shows no cursor in the mode.
    uint16_t type = m_->mem().peekw(pc::SEG_BIOS_DATA, pc::bda::CURSOR_TYPE);
    if (type == 0x0607 && s_.video_mode == 7)
        m_->mem().pokew(pc::SEG_BIOS_DATA, pc::bda::CURSOR_TYPE, 0x0B0C);
    else if (type == 0x0067)
        m_->mem().pokew(pc::SEG_BIOS_DATA, pc::bda::CURSOR_TYPE, 0x0607);
}

void Console::redetect_video()
{
    read_video_state();
    detect_adapter();
    // Snow checking is on only for a CGA on a machine not found snow-free.
    s_.check_snow = !s_.snow_free_machine && s_.display_kind == DisplayKind::Cga;
    s_.window_min = {0, 0};
    // Every redetection resets the window to the whole screen.
    s_.window_max = {uint8_t(s_.screen_columns - 1), uint8_t(s_.last_row)};
}

void Console::read_video_state()
{
    pc::Regs r = int10(*m_, 0x0F00);
    uint8_t mode = r.al() & 0x7F;
    // The high byte, where FONT8X8_FLAG lives, is kept; only the mode byte is replaced, with its
    // bit 7 cleared.
    s_.video_mode = uint16_t((s_.video_mode & 0xFF00) | mode);
    s_.screen_columns = r.ah();
    s_.active_page = r.bh();

    s_.text_mode_ok = true;
    if (mode == 7) {
        s_.video_segment = pc::SEG_MONO;
    } else {
        // The page offset in bytes is divided by 16 to give paragraphs, so an offset of 4096 adds
        // 256 to the segment.
        s_.video_segment = uint16_t(
            pc::SEG_COLOUR + m_->mem().peekw(pc::SEG_BIOS_DATA, pc::bda::PAGE_OFFSET) / 16);
        if (mode > 3)
            s_.text_mode_ok = false;
    }

    s_.shadow_buffer_active = false;
    if (opt_.detect_multitasker) {
        pc::Regs q;
        q.ax = 0xFE00;
        q.es = s_.video_segment;
        q.di = 0;
        m_->int10(q);
        // A changed ES from this query means output goes to the returned buffer, so it replaces
        // the video segment.
        if (q.es != s_.video_segment) {
            s_.video_segment = q.es;
            s_.shadow_buffer_active = true;
        }
    }
}

void Console::detect_adapter()
{
    // Defaults before probing: 25 rows, no 8x8 flag, a VGA assumed.
    s_.last_row = 24;
    s_.video_mode &= uint16_t(~FONT8X8_FLAG);
    s_.display_kind = DisplayKind::Vga;
    const bool mode7 = (s_.video_mode & 0xFF) == 7;

    pc::Regs r = int10(*m_, 0x1C00, 0, 0xFFFF);
    // When AL does not come back as 0x1C the adapter is not taken as VGA; if the next query
    // returns AL 0x12 it is kept as MCGA with 25 rows, and otherwise EGA is tried.
    if (r.al() != 0x1C) {
        s_.display_kind = DisplayKind::Mcga;
        r = int10(*m_, 0x1200, 0x0032);
        if (r.al() == 0x12)
            return;
        s_.display_kind = DisplayKind::Ega;
    }

    r = int10(*m_, 0x1200, 0xFF10, 0xFFFF);
    // BH of 0 or 1 with CX changed marks an EGA or VGA; it drives this screen only when BH being 1
    // agrees with mode 7.
    bool ega_or_vga = r.cx != 0xFFFF && r.bh() <= 1;
    bool active = (r.bh() == 1) == mode7;
    if (ega_or_vga && active) {
        s_.last_row = m_->mem().peek(pc::SEG_BIOS_DATA, pc::bda::ROWS_MINUS_1);
        // Row counts of 43 or 50 set the 8x8 font flag in video_mode.
        if (s_.last_row == 42 || s_.last_row == 49)
            s_.video_mode |= FONT8X8_FLAG;
        return;
    }
    // No EGA or VGA drives this screen: an EGA found is not the adapter in use.
    if (s_.display_kind == DisplayKind::Ega)
        s_.display_kind = mode7 ? DisplayKind::Mono : DisplayKind::Cga;
}

uint8_t Console::current_mode()
{
    read_video_state();
    return uint8_t(s_.video_mode & 0xFF);
}

bool Console::font8x8_active()
{
    read_video_state();
    detect_adapter();
    return (s_.video_mode & FONT8X8_FLAG) != 0;
}

void Console::set_text_mode(uint16_t mode)
{
    pc::Memory& mem = m_->mem();
    // Bit 0 of the EGA info byte is cleared before the mode is set.
    mem.poke(pc::SEG_BIOS_DATA, pc::bda::EGA_INFO,
             uint8_t(mem.peek(pc::SEG_BIOS_DATA, pc::bda::EGA_INFO) & 0xFE));
    int10(*m_, uint16_t(mode & 0xFF));
    if (mode & FONT8X8_FLAG)
        select_font8x8(true);
    // Redetects state and rereads the attribute, as screen_init does.
    redetect_video();
    pc::Regs r = int10(*m_, 0x0800, uint16_t(s_.active_page << 8));
    s_.current_attr = uint8_t(r.ah() & 0x7F);
    s_.normal_attr = s_.current_attr;
}

void Console::select_font8x8(bool on)
{
    detect_adapter();
    // The enum order makes only EGA and VGA pass; Mono, CGA and MCGA return at once.
    if (s_.display_kind < DisplayKind::Ega)
        return;
    uint8_t sub = on ? 0x12 : (s_.display_kind == DisplayKind::Ega ? 0x11 : 0x14);
    int10(*m_, uint16_t(0x1100 | sub), 0);
    pc::Memory& mem = m_->mem();
    uint8_t info = mem.peek(pc::SEG_BIOS_DATA, pc::bda::EGA_INFO);
    mem.poke(pc::SEG_BIOS_DATA, pc::bda::EGA_INFO, uint8_t(on ? (info | 1) : (info & 0xFE)));
    // A cursor shape is set for every mode except 7.
    if ((s_.video_mode & 0xFF) != 7)
        int10(*m_, 0x0100, 0, on ? 0x0507 : 0x0607);
    // Detecting again refreshes last_row and the 8x8 flag to match the new font.
    detect_adapter();
}

void Console::set_active_page(uint8_t page)
{
    int10(*m_, uint16_t(0x0500 | page));
    // Rereading the video state updates active_page and the video segment for the new page.
    read_video_state();
}

} // namespace console
