// What a program's machine needs from whatever shows it: a place to draw the
// text screen, a source of keys, a bell and a speaker, and a way to step
// aside while a child program owns the terminal.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

class Machine;

class Host {
public:
    virtual ~Host() = default;
    // Draw what changed in video memory, and the cursor.
    virtual void present(Machine& m) = 0;
    // Wait up to timeout_ms for input and push any keys into the machine's
    // keyboard. Returns at once when keys are already there.
    virtual void wait_input(Machine& m, int timeout_ms) = 0;
    virtual void bell() = 0;
    // Speaker: hz 0 stops the tone.
    virtual void tone(unsigned hz) = 0;
    // Hand the terminal to a child (cooked mode, main screen) and take it back.
    virtual void suspend() = 0;
    virtual void resume(Machine& m) = 0;
    // While suspended: a line of code page 437 text in a PC attribute below
    // what the child left on the terminal, then a wait for a key whose
    // character is 13 (Enter) or 28 (Ctrl-\), read without echo and without
    // signal keys. A host that never hands the terminal over has nothing to do.
    virtual void pause_below_child(std::string_view /*text*/, uint8_t /*attr*/) {}
    // Whether the display shows colours (a VGA) or not (mode 7 monochrome).
    virtual bool colour() const = 0;
};

} // namespace pc
