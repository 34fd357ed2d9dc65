// libvterm's screen layer fed with the child's output.
//
// libvterm 0.1.4 keeps the pending wrap to itself. It is inferred here: a
// character written into the last column leaves the cursor on the cell it
// damaged, and any later move elsewhere ends the pending wrap.
#include "platform/resident/screen_tracker.h"

#include <algorithm>

namespace pc::resident {

namespace {

// libvterm 0.1.4 writes through a null pointer when a double-width
// character meets a one-column screen: it is never given one.
constexpr int MIN_COLUMNS = 2;

} // namespace

ScreenTracker::ScreenTracker(int rows, int cols, bool skip_scrolled)
    : vt_(vterm_new(rows, std::max(cols, MIN_COLUMNS))), rows_(rows),
      cols_(std::max(cols, MIN_COLUMNS)), skip_scrolled_(skip_scrolled)
{
    vterm_set_utf8(vt_.get(), 1);
    vterm_output_set_callback(vt_.get(), &ScreenTracker::on_output, this);
    screen_ = vterm_obtain_screen(vt_.get());
    state_ = vterm_obtain_state(vt_.get());
    callbacks_.damage = &ScreenTracker::on_damage;
    callbacks_.movecursor = &ScreenTracker::on_movecursor;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    shadow_.set_tag_scan([this] { return tags_in_use(); });
    // libvterm 0.1.4 loops for ever on a repeat (CSI b) before it has
    // printed any character, however the child's bytes get there: one
    // character is printed and erased again before the child's output.
    constexpr std::string_view PRIME = " \r\x1b[K"; // a blank, should a repeat come first
    vterm_input_write(vt_.get(), PRIME.data(), PRIME.size());
}

ScreenTracker::~ScreenTracker() = default;

void ScreenTracker::feed(std::string_view bytes)
{
    filtered_.clear();
    if (!skip_scrolled_) {
        filter(bytes);
        write_filtered();
        return;
    }
    std::size_t start = ScrollSkip::run_start(bytes);
    std::string_view before = bytes.substr(0, start);
    std::string_view run = bytes.substr(start);
    filter(before);
    if (!limiter_.at_ground() || !shadow_.at_ground()) {
        filter(run);
        write_filtered();
        return;
    }
    // The guess at a pending wrap ends at the cut's CR only where the
    // row is wider than the last two columns it looks at.
    constexpr int MIN_SKIP_COLUMNS = 3;
    auto plan = ScrollSkip::plan(run, rows_, shadow_.free_tags(), shadow_.pen_extras().empty());
    if (plan && cols_ >= MIN_SKIP_COLUMNS) {
        // The bytes before the run end in a control or a sequence, where
        // libvterm ends a piece of text anyway: it may have them first.
        write_filtered();
        filtered_.clear();
        if (whole_screen_scrolls()) {
            skipped_ += plan->cut;
            filter(plan->carried);
            filter(run.substr(plan->cut));
            write_filtered();
            return;
        }
    }
    filter(run);
    write_filtered();
}

// The limiter comes last: it must see exactly what libvterm will read
// (the shadow may drop a sequence, and with it the ESC that ended the
// one before).
void ScreenTracker::filter(std::string_view bytes)
{
    shadowed_.clear();
    shadow_.filter(bytes, shadowed_);
    limiter_.filter(shadowed_, filtered_);
}

void ScreenTracker::write_filtered()
{
    // libvterm 0.1.4 decodes a run of text into an array on the stack as
    // long as the run: large batches go in slices. A slice ends after a
    // control where it can, since libvterm ends a piece of text there
    // anyway, and how a piece of text begins changes how it is decoded.
    constexpr std::size_t SLICE = 16 * 1024;
    std::string_view text = filtered_;
    while (!text.empty()) {
        std::size_t size = std::min(SLICE, text.size());
        if (size < text.size()) {
            std::size_t last = size;
            while (last > 0 && static_cast<unsigned char>(text[last - 1]) >= 0x20)
                --last;
            if (last > 0)
                size = last;
        }
        vterm_input_write(vt_.get(), text.data(), size);
        text.remove_prefix(size);
    }
}

void ScreenTracker::resize(int rows, int cols)
{
    cols = std::max(cols, MIN_COLUMNS);
    if (rows == rows_ && cols == cols_)
        return;
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_.get(), rows, cols);
    maybe_pending_wrap_ = false;
    // libvterm 0.1.4 keeps the top and left margins across a resize, and a
    // margin beyond the new size makes it move a negative number of cells.
    // Terminals reset the margins on a resize: so does the tracker, and the
    // cursor goes back where it was. CAN first, in case the child's output
    // stopped inside a sequence (the rest of it is lost to the tracker).
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    std::string reset = "\x18\x1b[r\x1b[s\x1b[" + std::to_string(std::clamp(pos.row, 0, rows - 1) + 1) + ";"
                        + std::to_string(std::clamp(pos.col, 0, cols - 1) + 1) + "H";
    vterm_input_write(vt_.get(), reset.data(), reset.size());
}

int ScreenTracker::on_damage(VTermRect rect, void* user)
{
    auto* self = static_cast<ScreenTracker*>(user);
    VTermPos pos;
    vterm_state_get_cursorpos(self->state_, &pos);
    if (pos.col >= self->cols_ - 2 && vterm_rect_contains(rect, pos)) {
        self->maybe_pending_wrap_ = true;
        self->written_at_ = pos;
    }
    return 1;
}

int ScreenTracker::on_movecursor(VTermPos pos, VTermPos, int, void* user)
{
    // A run of text reports its cursor move after its last character: a
    // move onto the cell just written keeps the wrap pending.
    auto* self = static_cast<ScreenTracker*>(user);
    bool onto_written = pos.row == self->written_at_.row && pos.col == self->written_at_.col;
    self->maybe_pending_wrap_ = self->maybe_pending_wrap_ && onto_written;
    return 1;
}

void ScreenTracker::on_output(const char* s, size_t len, void* user)
{
    auto* self = static_cast<ScreenTracker*>(user);
    if (self->capturing_)
        self->reply_.append(s, len);
}

bool ScreenTracker::ask_mode(int mode)
{
    reply_.clear();
    capturing_ = true;
    std::string query = "\x1b[?" + std::to_string(mode) + "$p";
    vterm_input_write(vt_.get(), query.data(), query.size());
    capturing_ = false;
    // The answer is CSI ? mode ; 1 $ y when set, ; 2 when reset.
    std::string set = "\x1b[?" + std::to_string(mode) + ";1$y";
    return reply_ == set;
}

std::string ScreenTracker::ask_setting(std::string_view setting)
{
    reply_.clear();
    capturing_ = true;
    std::string query = "\x1bP$q" + std::string(setting) + "\x1b\\";
    vterm_input_write(vt_.get(), query.data(), query.size());
    capturing_ = false;
    return reply_;
}

// The scroll region and the left and right margins in effect, asked of
// libvterm (DECRQSS) while its parser is at ground.
bool ScreenTracker::whole_screen_scrolls()
{
    std::string rows = "\x1bP1$r1;" + std::to_string(rows_) + "r\x1b\\";
    std::string cols = "\x1bP1$r1;" + std::to_string(cols_) + "s\x1b\\";
    return ask_setting("r") == rows && ask_setting("s") == cols;
}

TerminalModes ScreenTracker::modes()
{
    TerminalModes m;
    m.origin = ask_mode(6);
    m.app_cursor_keys = ask_mode(1);
    m.autowrap = ask_mode(7);
    m.cursor_visible = ask_mode(25);
    m.reverse_screen = ask_mode(5);
    m.alt_screen = ask_mode(1047);
    m.insert = shadow_.insert_mode();
    return m;
}

std::string ScreenTracker::pen_sgr() const
{
    VTermScreenCell pen{};
    VTermValue v;
    if (vterm_state_get_penattr(state_, VTERM_ATTR_BOLD, &v))
        pen.attrs.bold = v.boolean ? 1 : 0;
    if (vterm_state_get_penattr(state_, VTERM_ATTR_UNDERLINE, &v))
        pen.attrs.underline = unsigned(v.number) & 3u;
    if (vterm_state_get_penattr(state_, VTERM_ATTR_ITALIC, &v))
        pen.attrs.italic = v.boolean ? 1 : 0;
    if (vterm_state_get_penattr(state_, VTERM_ATTR_BLINK, &v))
        pen.attrs.blink = v.boolean ? 1 : 0;
    if (vterm_state_get_penattr(state_, VTERM_ATTR_REVERSE, &v))
        pen.attrs.reverse = v.boolean ? 1 : 0;
    if (vterm_state_get_penattr(state_, VTERM_ATTR_STRIKE, &v))
        pen.attrs.strike = v.boolean ? 1 : 0;
    if (vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &v))
        pen.fg = v.color;
    if (vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &v))
        pen.bg = v.color;
    return cell_sgr(TrackedCell::from(pen), shadow_.pen_extras());
}

std::vector<bool> ScreenTracker::tags_in_use() const
{
    std::vector<bool> used(EXTRAS_SLOTS, false);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
            used[std::size_t(cell.attrs.font) % EXTRAS_SLOTS] = true;
        }
    return used;
}

ScreenSnapshot ScreenTracker::snapshot()
{
    ScreenSnapshot s;
    s.rows = rows_;
    s.cols = cols_;
    s.cells.reserve(std::size_t(rows_ * cols_));
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < cols_; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
            s.cells.push_back(TrackedCell::from(cell));
        }
    }
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    // libvterm can leave the cursor off the screen (column -1 after an
    // empty C1 string, rows above it after resizes): keep it on a cell.
    pos.row = std::clamp(pos.row, 0, rows_ - 1);
    pos.col = std::clamp(pos.col, 0, cols_ - 1);
    s.cursor_row = pos.row;
    s.cursor_col = pos.col;
    s.modes = modes();
    // libvterm shows a reversed screen by reversing every cell; the cells
    // are kept as the child wrote them.
    if (s.modes.reverse_screen)
        for (TrackedCell& cell : s.cells)
            cell.reverse = !cell.reverse;
    s.charsets = shadow_.charsets();
    s.extras = shadow_.extras();
    const TrackedCell& under = s.at(pos.row, pos.col);
    s.pending_wrap = maybe_pending_wrap_ && s.modes.autowrap
                     && pos.col + std::max(under.width, 1) >= cols_;
    s.pen_sgr = pen_sgr();
    return s;
}

} // namespace pc::resident
