// The millisecond delay, calibrated against the BIOS tick counter at
// start-up, and the PC speaker driven through timer channel 2 and the
// speaker gate.
#include "console/console.h"

namespace console {

namespace {

constexpr uint16_t CALIBRATION_RUN = 55;  // iterations of one counted run
// The modelled processor runs this many busy-loop iterations a
// millisecond; a run is spent as time passing on the machine's clock
// rather than as burnt cycles.
constexpr unsigned ITERATIONS_PER_MS = 55;
constexpr uint32_t PIT_HZ = 1193180;

constexpr uint16_t PORT_PIT_CH2 = 0x42;
constexpr uint16_t PORT_PIT_MODE = 0x43;
constexpr uint16_t PORT_SPEAKER = 0x61;
constexpr uint8_t CH2_SQUARE_WAVE = 0xB6; // channel 2, low then high byte, mode 3
constexpr uint8_t GATE_AND_DATA = 0x03;

} // namespace

void Console::calibrate_delay()
{
    pc::Clock& clock = m_->clock();
    auto busy_loop = [&clock](unsigned iterations) {
        clock.sleep_ms(iterations / ITERATIONS_PER_MS);
    };
    delay_count_ = CALIBRATION_RUN;
    uint32_t start = m_->ticks();
    while (m_->ticks() == start)
        busy_loop(1 * ITERATIONS_PER_MS);
    uint32_t tick = m_->ticks();
    uint32_t runs = 0;
    while (m_->ticks() == tick) {
        busy_loop(delay_count_);
        ++runs;
    }
    // A machine fast enough to overflow the count would otherwise wrap to
    // a tiny delay; one too slow to finish a run still waits.
    if (runs > 0xFFFF)
        runs = 0xFFFF;
    delay_count_ = uint16_t(runs == 0 ? 1 : runs);
}

void Console::delay_ms(uint16_t ms)
{
    if (ms == 0)
        return;
    uint64_t iterations = uint64_t(ms) * delay_count_;
    m_->delay_ms(unsigned(iterations / ITERATIONS_PER_MS));
}

void Console::sound(uint16_t hz)
{
    if (hz <= 18)
        return;
    uint32_t divisor = PIT_HZ / hz;
    uint8_t gate = m_->in(PORT_SPEAKER);
    bool silent = (gate & GATE_AND_DATA) == 0;
    // The channel is programmed before the gate opens, so that the tone
    // starts at its own pitch rather than at whatever the counter held.
    if (silent)
        m_->out(PORT_PIT_MODE, CH2_SQUARE_WAVE);
    m_->out(PORT_PIT_CH2, uint8_t(divisor & 0xFF));
    m_->out(PORT_PIT_CH2, uint8_t((divisor >> 8) & 0xFF));
    if (silent)
        m_->out(PORT_SPEAKER, uint8_t(gate | GATE_AND_DATA));
}

void Console::no_sound()
{
    m_->out(PORT_SPEAKER, uint8_t(m_->in(PORT_SPEAKER) & 0xFC));
}

} // namespace console
