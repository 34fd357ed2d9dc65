// The resident host's tracker of the child's screen, fed arbitrary output
// in arbitrary pieces with resizes between them. Whatever the child sends,
// the snapshot must cover the whole screen and keep the cursor on it.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "check.h"
#include "platform/resident/screen_tracker.h"

namespace {

constexpr int MAX_ROWS = 60;
constexpr int MAX_COLS = 160;
constexpr std::size_t MAX_PIECE = 64;

// Ends any string or sequence left open, since a snapshot asks libvterm
// questions that must not land inside one: ST, then CAN.
constexpr std::string_view BETWEEN_SEQUENCES = "\x1b\\\x18";

void check_snapshot(pc::resident::ScreenTracker& t)
{
    t.feed(BETWEEN_SEQUENCES);
    pc::resident::ScreenSnapshot s = t.snapshot();
    fuzz::check(s.rows == t.rows() && s.cols == t.cols(), "snapshot of another size");
    fuzz::check(s.cells.size() == std::size_t(s.rows * s.cols), "snapshot does not cover the screen");
    fuzz::check(s.cursor_row >= 0 && s.cursor_row < s.rows, "cursor row off the screen");
    fuzz::check(s.cursor_col >= 0 && s.cursor_col < s.cols, "cursor column off the screen");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    pc::resident::ScreenTracker tracker(in.ConsumeIntegralInRange(1, MAX_ROWS),
                                        in.ConsumeIntegralInRange(1, MAX_COLS));
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0:
            tracker.resize(in.ConsumeIntegralInRange(1, MAX_ROWS), in.ConsumeIntegralInRange(1, MAX_COLS));
            break;
        case 1:
            check_snapshot(tracker);
            break;
        default:
            tracker.feed(in.ConsumeRandomLengthString(MAX_PIECE));
            break;
        }
    }
    check_snapshot(tracker);
    return 0;
}
