// Reading cursor position reports (ESC [ row ; col R) out of the input.
#include "platform/resident/alt_screen_probe.h"

namespace pc::resident {

namespace {

// One cursor report is expected for each half of the query.
constexpr std::size_t ANSWERS = 2;

bool digit(char c) { return c >= '0' && c <= '9'; }

// At bytes[0] == ESC: the length of a whole report and its numbers, 0 when
// it is no report, or -1 when it may still become one.
long report_at(std::string_view b, int& row, int& col)
{
    std::size_t i = 1;
    if (i >= b.size())
        return -1;
    if (b[i++] != '[')
        return 0;
    int* field[2] = {&row, &col};
    for (int f = 0; f < 2; ++f) {
        *field[f] = 0;
        std::size_t start = i;
        // Each number stops after five digits; a sixth digit then fails the separator test, so the
        // bytes count as no report.
        while (i < b.size() && digit(b[i]) && i - start < 5)
            *field[f] = *field[f] * 10 + (b[i++] - '0');
        // The input ended inside a possible report, so the caller holds it for more bytes.
        if (i >= b.size())
            return -1;
        if (i == start)
            return 0;
        char want = f == 0 ? ';' : 'R';
        if (b[i++] != want)
            return 0;
    }
    return long(i);
}

} // namespace

std::string AltScreenProbe::query()
{
    // Each half moves the cursor on the alternate screen to a different place, leaves it and asks
    // for the position; the saved cursor is restored at the end.
    return "\x1b" "7"
           "\x1b[?1049h\x1b[2;2H\x1b[?1049l\x1b[6n"
           "\x1b[?1049h\x1b[3;3H\x1b[?1049l\x1b[6n"
           "\x1b" "8";
}

std::string AltScreenProbe::take(std::string_view input, uint64_t now_ms)
{
    // Once done with nothing held, input passes through untouched.
    if (done(now_ms) && held_.empty())
        return std::string(input);
    std::string bytes = held_ + std::string(input);
    held_.clear();
    std::string rest;
    std::size_t i = 0;
    while (i < bytes.size()) {
        // After both answers, an ESC is ordinary input again.
        if (bytes[i] != '\x1b' || answers_.size() >= ANSWERS) {
            rest += bytes[i++];
            continue;
        }
        int row = 0, col = 0;
        long n = report_at(std::string_view(bytes).substr(i), row, col);
        if (n < 0) {
            // An unfinished report waits here for the next call; release hands it back if it never
            // completes.
            held_ = bytes.substr(i);
            break;
        }
        if (n == 0) {
            rest += bytes[i++];
            continue;
        }
        answers_.emplace_back(row, col);
        i += std::size_t(n);
    }
    return rest;
}

bool AltScreenProbe::done(uint64_t now_ms) const
{
    return answers_.size() >= ANSWERS || now_ms >= until_;
}

std::string AltScreenProbe::release()
{
    std::string out;
    out.swap(held_);
    return out;
}

bool AltScreenProbe::keeps_alt_screen() const
{
    // Equal reports mean the moves on the alternate screen did not reach the screen reported on.
    return answers_.size() >= ANSWERS && answers_[0] == answers_[1];
}

} // namespace pc::resident
