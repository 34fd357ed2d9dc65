// A headless PC with the console library and PINGAL's state, in a scratch
// home directory holding ALARM.DAT, for the screens of the alarm box and
// the pop-up.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "alarm/clock_watch.h"
#include "alarm/procedure_context.h"
#include "console/console.h"
#include "platform/host/headless.h"
#include "scratch_dir.h"

namespace test_support {

// The headless host, keeping each screen it was asked to show, so that a
// message shown only for a moment can be found afterwards.
class SnapshotHost : public pc::HeadlessHost {
public:
    void present(pc::Machine& m) override
    {
        pc::HeadlessHost::present(m);
        shown_.push_back(pc::screen_dump(m));
        if (on_present)
            on_present();
    }
    void wait_input(pc::Machine& m, int timeout_ms) override
    {
        if (on_present)
            on_present();
        pc::HeadlessHost::wait_input(m, timeout_ms);
    }
    // Runs each time a screen is shown or a key is waited for: what
    // another program does while a procedure waits.
    std::function<void()> on_present;
    // Whether any screen shown had text at 1-based row and column.
    bool was_shown(const std::string& text, int row, int col) const
    {
        for (const auto& dump : shown_) {
            std::size_t at = std::size_t(row - 1) * 81 + std::size_t(col - 1);
            if (dump.compare(at, text.size(), text) == 0)
                return true;
        }
        return false;
    }

private:
    std::vector<std::string> shown_;
};

struct PingalFixture : ::testing::Test {
    ScratchDir dir;
    SnapshotHost host;
    pc::FakeClock clock;
    pc::Machine m{host, clock};
    console::Console con{m};
    console::FieldEntry fields{con};
    pingal::RecordingManager manager;
    pingal::RecordingFarMemory far;
    pingal::PingalState s;
    pingal::ProcedureContext ctx{s, con, fields, manager, far};

    PingalFixture()
    {
        host.set_clock(&clock);
        pingal::clear_alarms(s.table());
        s.today_stamp = 24453;
        s.home_dir = dir.path().string();
        s.block.identification = "PINGAL";
        s.block.mirror_segment = 0x6000;
        pingal::create_alarm_file(s.table());
        fill_screen();
    }

    // Sets the time of day and the clock watch's reading of it.
    void set_time(int h, int min, int sec = 5)
    {
        clock.set(pc::LocalTime{2026, 12, 12, 6, h, min, sec, 50});
        s.clock_now = pingal::read_clock(m);
    }

    void add(int16_t time, const std::string& event, const std::string& tag = "")
    {
        auto slot = pingal::find_insert_slot(s.table(), time);
        ASSERT_TRUE(slot);
        pingal::insert_alarm(s.table(), *slot, time, event, tag);
    }

    // A screen of another program: every row its own letter in 1Eh.
    void fill_screen()
    {
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                auto off = uint16_t((r * 80 + c) * 2);
                m.mem().poke(0xB800, off, uint8_t('a' + r));
                m.mem().poke(0xB800, uint16_t(off + 1), 0x1E);
            }
    }

    // Characters and attributes of the whole screen.
    std::vector<uint8_t> screen_bytes() const
    {
        std::vector<uint8_t> out;
        for (uint16_t off = 0; off < 80 * 25 * 2; ++off)
            out.push_back(m.mem().peek(0xB800, off));
        return out;
    }

    // 1-based row and column, as the box is placed.
    std::string text_at(int row, int col, std::size_t len) const
    {
        return pc::screen_row(m, row - 1).substr(std::size_t(col - 1), len);
    }
    void expect_text(int row, int col, const std::string& text) const
    {
        EXPECT_EQ(text_at(row, col, text.size()), text) << "at row " << row << ", column " << col;
    }
    uint8_t attr_at(int row, int col) const { return pc::screen_attr(m, row - 1, col - 1); }
    // The inner window's row (1-5) as shown, 58 columns.
    std::string window_row(int r) const { return text_at(9 + r, 12, 58); }

    // The pitch the speaker really gives for a frequency.
    static unsigned speaker_hz(unsigned hz) { return 1193180 / (1193180 / hz); }

    // The tones heard match (hz, ms after the first) pairs; the calibrated
    // delay is only as exact as one timer tick allows.
    void expect_tones(const std::vector<std::pair<unsigned, uint64_t>>& want) const
    {
        auto got = tones();
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].first, want[i].first) << "tone " << i;
            EXPECT_NEAR(double(got[i].second), double(want[i].second),
                        double(want[i].second) * 0.12)
                << "tone " << i;
        }
    }

    // Tones heard, as (hz, when) pairs relative to the first one.
    std::vector<std::pair<unsigned, uint64_t>> tones() const
    {
        std::vector<std::pair<unsigned, uint64_t>> out;
        for (const auto& t : host.tones())
            out.emplace_back(t.hz, t.at_ms - host.tones().front().at_ms);
        return out;
    }
};

} // namespace test_support
