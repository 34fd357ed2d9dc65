// A headless machine posing as a chosen adapter, with the console library
// started on it on demand (so a test can plant ROM or BIOS data first).
#pragma once

#include <optional>
#include <string>

#include "console/console.h"
#include "platform/host/headless.h"

namespace console_test {

struct Rig {
    explicit Rig(pc::AdapterConfig adapter = {})
        : host(!adapter.mono && adapter.kind != pc::Adapter::MDA), m(host, clock, adapter)
    {
        host.set_clock(&clock);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    console::Console& start()
    {
        if (!con)
            con.emplace(m);
        return *con;
    }

    // 1-based row; the cells' characters as text.
    std::string row(int r) const { return pc::screen_row(m, r - 1); }
    uint8_t attr(int r, int c) const { return pc::screen_attr(m, r - 1, c - 1); }
    uint8_t ch(int r, int c) const { return pc::screen_char(m, r - 1, c - 1); }
    // The characters of column c from row r1 to row r2, 1-based.
    std::string column(int c, int r1, int r2) const
    {
        std::string s;
        for (int r = r1; r <= r2; ++r)
            s.push_back(char(ch(r, c)));
        return s;
    }

    // Fills every cell of the screen with letters by row (A, B, C...), so
    // that moves and clears show where each row went.
    void fill_rows(uint8_t attr_byte = 0x07)
    {
        uint16_t seg = m.screen_segment();
        for (int r = 0; r < m.screen_rows(); ++r)
            for (int c = 0; c < m.screen_columns(); ++c) {
                uint16_t off = uint16_t((r * m.screen_columns() + c) * 2);
                m.mem().poke(seg, off, uint8_t('A' + r % 26));
                m.mem().poke(seg, uint16_t(off + 1), attr_byte);
            }
    }

    pc::HeadlessHost host;
    pc::FakeClock clock;
    pc::Machine m;
    std::optional<console::Console> con;
};

} // namespace console_test
