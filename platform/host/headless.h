// The machine without a terminal, for tests: keys come from a script, the
// screen is read back as text rows, attributes and the cursor, and tones are
// recorded. A program that waits for a key after the script has run out is
// stopped with InputExhausted, so a test never hangs.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/machine.h"

namespace pc {

struct InputExhausted : std::runtime_error {
    InputExhausted() : std::runtime_error("key script exhausted") {}
};

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(bool colour = true) : colour_(colour) {}

    // Queue key words; each carries the shift state that comes with it.
    void type_word(uint16_t word, uint8_t shift_flags = 0);
    // Queue plain characters as the keyboard would give them (scan codes
    // of the US layout where they matter: Enter, Esc, Backspace, Tab).
    void type_text(const std::string& text);
    std::size_t pending() const { return script_.size(); }

    void present(Machine& m) override;
    void wait_input(Machine& m, int timeout_ms) override;
    void bell() override { ++bells_; }
    void tone(unsigned hz) override;
    void suspend() override { ++suspends_; }
    void resume(Machine& m) override;
    // Takes keys from the script up to Enter or Ctrl-\, as the terminal would.
    void pause_below_child(std::string_view text, uint8_t attr) override;
    bool colour() const override { return colour_; }

    int bells() const { return bells_; }
    int presents() const { return presents_; }
    int suspends() const { return suspends_; }
    // The pauses shown below a child's output, in order.
    struct Pause {
        std::string text;
        uint8_t attr;
    };
    const std::vector<Pause>& pauses() const { return pauses_; }
    const std::vector<ToneEvent>& tones() const { return tones_; }
    void set_clock(const Clock* clock) { clock_ = clock; }

private:
    struct Key {
        uint16_t word;
        uint8_t shift;
    };
    std::deque<Key> script_;
    std::vector<ToneEvent> tones_;
    std::vector<Pause> pauses_;
    const Clock* clock_ = nullptr;
    bool colour_;
    int bells_ = 0;
    int presents_ = 0;
    int suspends_ = 0;
};

// Reading the screen back from video memory.
std::string screen_row(const Machine& m, int row);          // 0-based, CP437 bytes
uint8_t screen_attr(const Machine& m, int row, int col);    // 0-based
uint8_t screen_char(const Machine& m, int row, int col);
std::string screen_dump(const Machine& m);                  // all rows, '\n' separated

// The BIOS word a plain character produces on a US keyboard.
uint16_t key_word_for_char(uint8_t ch);

} // namespace pc
