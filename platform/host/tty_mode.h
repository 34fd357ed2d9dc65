// Ownership of the terminal while a program runs: raw mode without flow
// control or signal keys, the alternate screen, and the promise to give both
// back on every way out - return, exception, exit(), fatal signals - and
// around a stop (Ctrl-Z, SIGTSTP) or a child program.
//
// Signals are noted for the owner through a pipe that becomes readable, so
// that a poll() on the input sees them without races.
#pragma once

#include <string>

namespace pc {

class TtyMode {
public:
    // Takes over the terminal on in_fd/out_fd at once. enter and leave are
    // the bytes that switch the screen over and back.
    TtyMode(int in_fd, int out_fd, std::string enter, std::string leave);
    ~TtyMode();
    TtyMode(const TtyMode&) = delete;
    TtyMode& operator=(const TtyMode&) = delete;

    // Hand the terminal back (cooked mode, main screen) and take it again.
    // Both may be repeated.
    void release();
    void reacquire();
    bool owned() const;
    // While released: keys raw (no echo, no signal keys) on the screen the
    // child left, for a wait below its output; false goes back to the modes
    // the terminal had. Every way out also goes back.
    void raw_while_released(bool on);

    // Stop the process as a shell's Ctrl-Z would, giving the terminal back
    // while stopped. Returns false when job control is not there (nothing happens).
    bool stop_process();

    // From now on HUP, INT, QUIT and TERM are noted for the owner, who
    // tidies up and ends itself with Events::ended_by; a second one ends
    // the process at once, as before.
    void catch_ending_signals();

    // Readable when a signal needs the owner's attention.
    int wake_fd() const;
    struct Events {
        bool resized = false;
        bool repaint = false; // the screen may have been overwritten (continued after a stop)
        int ended_by = 0;     // an ending signal the owner must end on
    };
    Events take_events();
};

} // namespace pc
