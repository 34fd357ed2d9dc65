// A real terminal for end-to-end tests: a detached tmux session of a chosen
// size on a server of its own (so that tests never meet), keys sent as the
// terminal sends them, and the screen read back as text.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

// Output and exit status of a command run without a shell.
struct CommandResult {
    int status = -1; // exit code, or -1 when it did not exit normally
    std::string out;
};
CommandResult run_command(const std::vector<std::string>& argv);

// A shell line that runs `command`, then shows "EXIT=<code>" and stays
// open, so that a test can read the exit code off the screen.
std::string reporting_exit(const std::string& command);

class TmuxSession {
public:
    // Starts `shell_command` (run by sh) in a cols x rows window, on a
    // server with the given global options set first ({"alternate-screen",
    // "off"}).
    explicit TmuxSession(const std::string& shell_command, int cols = 80, int rows = 25,
                         const std::vector<std::pair<std::string, std::string>>& options = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // tmux key names: "F1", "M-F4", "C-Left", "Escape", "a" ...
    void send_keys(std::initializer_list<std::string_view> keys) const;
    // Text typed as it stands.
    void type(std::string_view text) const;
    // The window as text rows (trailing blanks trimmed by tmux);
    // with_escapes keeps the colours and attributes as SGR sequences.
    std::string screen(bool with_escapes = false) const;
    // Polls the screen until `text` shows or timeout_ms pass.
    bool wait_for(std::string_view text, int timeout_ms = 5000) const;
    // Polls until `text` is gone from the screen.
    bool wait_gone(std::string_view text, int timeout_ms = 5000) const;
    void resize(int cols, int rows) const;
    // A tmux format expanded for the pane, e.g. "#{mouse_any_flag}".
    std::string format(const std::string& text) const;
    // Text pasted as the terminal pastes it; with bracketed, in the
    // bracketed-paste marks when the pane asked for them.
    void paste(const std::string& text, bool bracketed) const;
    // From now on every byte the pane's program writes is appended to
    // file, as it leaves the program, before tmux interprets it.
    void pipe_output(const std::string& file) const;
    void stop_pipe() const;

private:
    CommandResult tmux(std::vector<std::string> args) const;

    std::string socket_;
};

} // namespace e2e
