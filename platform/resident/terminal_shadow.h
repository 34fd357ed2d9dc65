// The parts of the child's terminal state that libvterm 0.1.4 does not
// keep, followed beside it, and the child's output rewritten so that
// libvterm keeps the rest right:
// - insert mode (libvterm has it but does not report it);
// - the character sets, which a real terminal saves and restores with the
//   cursor (ESC 7 / ESC 8, CSI s / u, modes 1048 and 1049) and libvterm
//   does not: they are given to libvterm again after each restore;
// - the old alternate screen, mode 47, which libvterm ignores: it is given
//   as 1047;
// - graphic renditions libvterm does not model (dim, conceal, rapid blink,
//   overline, underline styles and colour, 38;5;N for the first 16
//   colours): these "extras" are numbered, and the number is given to
//   libvterm as the cell's font (SGR 11-19), so each cell carries it; the
//   colon forms of colours are given in the semicolon form libvterm reads;
//   whether DEC line drawing was in use is kept the same way, so that such
//   cells are drawn again as the terminal first drew them;
// - the cursor save and restore CSI s and CSI u, which libvterm does not
//   take as such: they are given as ESC 7 and ESC 8.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::resident {

// The renditions of one pen beyond what libvterm keeps.
struct PenExtras {
    std::string sgr;     // SGR parameters to add after libvterm's ("2;53;58:5:196")
    bool fg_256 = false; // a colour below 16 given as 38;5;N
    bool bg_256 = false;
    bool dec_graphics = false; // written with DEC line drawing in use
    bool operator==(const PenExtras&) const = default;
    bool empty() const { return sgr.empty() && !fg_256 && !bg_256 && !dec_graphics; }
};

// Font numbers 1-9 carry extras; 0 is a pen without any.
constexpr std::size_t EXTRAS_SLOTS = 10;
using ExtrasTable = std::array<PenExtras, EXTRAS_SLOTS>;

// G0 and G1 as designated (the final byte: 'B' ASCII, '0' line drawing)
// and which of them is shifted in (SO: 1, SI: 0).
struct Charsets {
    char g0 = 'B';
    char g1 = 'B';
    int gl = 0;
    bool operator==(const Charsets&) const = default;
};

class TerminalShadow {
public:
    // Appends `bytes` as libvterm should read them to `out`.
    void filter(std::string_view bytes, std::string& out);
    // Which font numbers cells on the screen still carry: asked only when
    // every number is taken.
    void set_tag_scan(std::function<std::vector<bool>()> scan) { scan_ = std::move(scan); }

    bool insert_mode() const { return insert_; }
    // Between sequences, and not after a byte that may begin a C1 control.
    bool at_ground() const { return state_ == State::Ground; }
    // How many numbers for extras are still unused.
    std::size_t free_tags() const;
    Charsets charsets() const { return pen_.charsets; }
    const ExtrasTable& extras() const { return table_; }
    // The extras of the pen the child writes with now.
    const PenExtras& pen_extras() const { return table_[pen_.tag]; }

private:
    enum class State : uint8_t { Ground, LeadC2, Escape, EscIntermediate, Csi, String, StringEscape };

    struct Rendition {
        bool dim = false, rapid_blink = false, conceal = false, overline = false;
        int underline_style = 0; // 3 curly, 4 dotted, 5 dashed; else none of these
        std::string underline_colour; // the child's own spelling, e.g. "58;5;196"
        bool fg_256 = false, bg_256 = false;
    };
    struct Pen {
        Rendition rendition;
        uint8_t tag = 0;
        Charsets charsets;
    };

    void step(char ch, std::string& out);
    void step_ground(uint8_t b, char ch, std::string& out);
    void step_escape(uint8_t b, char ch, std::string& out);
    void step_csi(uint8_t b, char ch, std::string& out);
    void begin_escape(std::string_view introducer);
    void end_escape(uint8_t final, std::string& out);
    void end_csi(uint8_t final, std::string& out);
    void control(uint8_t b);
    void rewrite_sgr(std::string& out);
    void rewrite_dec_modes(uint8_t final, std::string& out);
    static PenExtras extras_of(const Pen& pen);
    void retag(std::string& out);
    void save();
    void restore(std::string& out);
    void reset();
    uint8_t tag_for(const PenExtras& e);

    State state_ = State::Ground;
    std::string seq_;       // the sequence so far, as the child wrote it
    std::string controls_;  // controls met inside it, carried out before it
    std::string params_;
    std::string intermediates_;
    char leader_ = 0;

    bool insert_ = false;
    bool retag_ = false; // the character set changed since the cell number was given
    Pen pen_;
    Pen saved_;
    ExtrasTable table_{};
    std::array<uint64_t, EXTRAS_SLOTS> last_used_{};
    uint64_t uses_ = 0;
    std::function<std::vector<bool>()> scan_;
};

} // namespace pc::resident
