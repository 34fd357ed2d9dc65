// A terminal of our own for end-to-end tests: a program in a pseudo-terminal
// whose output libvterm draws, so that a test can send keys the way a
// particular terminal sends them (raw bytes, or libvterm's xterm encoding
// in whatever modes the program set) and read the screen back as text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>
#include <vterm.h>

namespace e2e {

class VtermTerminal {
public:
    // Starts argv (found on PATH) with TERM=term and env added.
    VtermTerminal(const std::vector<std::string>& argv, const std::string& term,
                  const std::vector<std::pair<std::string, std::string>>& env = {},
                  int cols = 80, int rows = 25);
    ~VtermTerminal();
    VtermTerminal(const VtermTerminal&) = delete;
    VtermTerminal& operator=(const VtermTerminal&) = delete;

    // Bytes as the terminal sends them.
    void send(std::string_view bytes);
    // A key encoded by libvterm, in the keypad and cursor modes the
    // program asked for.
    void press(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
    void press_char(uint32_t c, VTermModifier mod = VTERM_MOD_NONE);

    // Reads what the program wrote for up to ms milliseconds.
    void pump(int ms);
    // Row r of the screen, trailing blanks cut.
    std::string row(int r) const;
    std::string screen() const;
    // Pumps until row r reads `text` (or the screen holds it anywhere,
    // for r < 0), for at most timeout_ms.
    bool wait_for_row(int r, std::string_view text, int timeout_ms = 5000);
    bool wait_for(std::string_view text, int timeout_ms = 5000);
    // Whether the program is still running (reaps it when not).
    bool running();
    // The program's wait status once it has ended, waiting up to
    // timeout_ms; nothing while it still runs.
    std::optional<int> end_status(int timeout_ms);
    pid_t pid() const { return pid_; }
    // The terminal goes away: its master side is closed, as when the
    // window is shut.
    void hang_up();

private:
    struct VtermFree {
        void operator()(VTerm* vt) const { vterm_free(vt); }
    };
    static void output(const char* bytes, size_t len, void* user);

    int rows_;
    int cols_;
    int fd_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::unique_ptr<VTerm, VtermFree> vt_;
    VTermScreen* screen_ = nullptr; // owned by vt_
};

} // namespace e2e
