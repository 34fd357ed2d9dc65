// The resident host's tracker skips output that certainly scrolls out of
// view unseen: fed the same output in the same pieces, with resizes
// between them, a tracker that skips and one that parses every byte must
// show the same snapshot in every field. The output is built from pieces
// children write (text, line ends, renditions, and what must stop a skip)
// and raw bytes, so that runs long enough to skip come up often.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <string>

#include "check.h"
#include "platform/resident/screen_tracker.h"

namespace {

constexpr int MAX_ROWS = 30;
constexpr int MAX_COLS = 100;
constexpr std::size_t MAX_ITEMS = 200;

// Ends any string or sequence left open, since a snapshot asks libvterm
// questions that must not land inside one: ST, then CAN.
constexpr std::string_view BETWEEN_SEQUENCES = "\x1b\\\x18";

constexpr std::array<std::string_view, 64> PIECES = {
    "\r\n", "\r\n", "\r\n", "\r\n", "\n", "\r", "\t", "\b", "\x07", "\x0b", "\x0c", "\x0e", "\x0f",
    "text", "w\xc3\xb6rld", "\xe6\x97\xa5", "e\xcc\x81", "\xcc\x81", "\xf0\x9f\x98\x80", "\xe2\x82", "\xac", "\xff",
    "\xc2\xa0", "q", "#",
    "\x1b[0m", "\x1b[1;31m", "\x1b[38;5;200;48;2;1;2;3m", "\x1b[2m", "\x1b[4:3m", "\x1b[38;5;3m", "\x1b[58;5;9m",
    "\x1b[53m", "\x1b(0", "\x1b(B", "\x1b)0",
    "\x1b[2;5r", "\x1b[r", "\x1b[?69h\x1b[3;10s", "\x1b[?69l", "\x1b[H", "\x1bM", "\x1b[?1049h", "\x1b[?1049l",
    "\x1b[?47h", "\x1b[3b", "\x1bN", "\x1b#6", "\x1b[4h", "\x1b[?7l", "\x1b[?7h", "\x1b[?6h", "\x1b]0;title\x07",
    "\x1b]0;", "\x1b" "7", "\x1b" "8", "\x1b[s", "\x1b[u", "\x1b[2J", "\x1b[20h", "\xc2\x9b", "\x1b[!p", "\x1b[3g",
    "\x1b[5S"};

std::string output(FuzzedDataProvider& in)
{
    std::string out;
    std::size_t items = in.ConsumeIntegralInRange<std::size_t>(1, MAX_ITEMS);
    for (std::size_t i = 0; i < items && in.remaining_bytes() > 0; ++i) {
        auto pick = in.ConsumeIntegral<uint8_t>();
        if (pick < PIECES.size() * 3)
            out += PIECES[pick % PIECES.size()];
        else if (pick < 0xF0)
            out += std::string(std::size_t(pick - PIECES.size() * 3) % 40 + 1, 'x');
        else
            out += in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(1, 8));
    }
    return out;
}

void check_same(pc::resident::ScreenTracker& skipping, pc::resident::ScreenTracker& plain)
{
    skipping.feed(BETWEEN_SEQUENCES);
    plain.feed(BETWEEN_SEQUENCES);
    fuzz::check(skipping.snapshot() == plain.snapshot(), "skipping changed the tracked screen");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    int rows = in.ConsumeIntegralInRange(1, MAX_ROWS);
    int cols = in.ConsumeIntegralInRange(1, MAX_COLS);
    pc::resident::ScreenTracker skipping(rows, cols);
    pc::resident::ScreenTracker plain(rows, cols, false);
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0:
            rows = in.ConsumeIntegralInRange(1, MAX_ROWS);
            cols = in.ConsumeIntegralInRange(1, MAX_COLS);
            skipping.resize(rows, cols);
            plain.resize(rows, cols);
            break;
        case 1:
            check_same(skipping, plain);
            break;
        default: {
            std::string bytes = output(in);
            skipping.feed(bytes);
            plain.feed(bytes);
            break;
        }
        }
    }
    check_same(skipping, plain);
    return 0;
}
