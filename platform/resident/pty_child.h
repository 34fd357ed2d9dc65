// The child program of a hosted session on its own pseudo-terminal: started
// with the user's terminal modes and size, its output read from the master
// side, its end collected with the exit status a shell would report.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <sys/types.h>
#include <termios.h>
#include <vector>

namespace pc::resident {

struct ChildSpec {
    std::vector<std::string> argv; // empty: $SHELL, else /bin/sh
    int rows = 24;
    int cols = 80;
    std::optional<termios> modes; // the user's terminal modes, when known
    // Set in the child's environment besides what it inherits, e.g. the
    // name by which programs inside the session reach their host.
    std::vector<std::pair<std::string, std::string>> environment;
};

// The program a session runs when none is given.
std::vector<std::string> default_shell_argv();

class PtyChild {
public:
    // Throws std::system_error when no pseudo-terminal can be had. A
    // program that cannot be started ends at once with status 127.
    explicit PtyChild(const ChildSpec& child);
    ~PtyChild();
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    int master() const { return master_; }
    pid_t pid() const { return pid_; }
    void set_size(int rows, int cols);

    // Collects the child without waiting; true once it has ended.
    bool poll_exit();
    bool exited() const { return status_.has_value(); }
    // The exit code, or 128 + signal number for a child killed by a signal.
    int exit_code() const;
    // Ends the child for good (hang-up, then kill).
    void hang_up();

private:
    int master_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

} // namespace pc::resident
