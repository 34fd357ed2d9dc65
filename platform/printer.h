// LPT1, the printer port, on the host: the file or device that $LPT1 names
// (added to), the command after a "|" in $LPT1, else the system's spooler
// "lp -o raw". A slow printer does not hold the program: a write that has
// to wait asks the caller, every tenth of a second, whether to go on (the
// caller keeps its screen live and watches for Escape meanwhile). A
// command's output never reaches the screen; the first line of its error
// output is kept to say why it failed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/unique_fd.h"

namespace pc::dos {

class Printer {
public:
    // Called while the printer keeps the program waiting; false stops the job.
    using KeepWaiting = std::function<bool()>;

    explicit Printer(KeepWaiting keep_waiting = {});
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // 0, or a DOS error number.
    int open();
    // 0 when the bytes went out or the job was stopped; else the device
    // write fault.
    int write(std::string_view bytes);
    // Ends the job: 0, or the device write fault when the printer or its
    // command failed. A stopped job's command is given a moment to finish
    // with what it has, then ended.
    int close();

    // The caller chose not to wait any longer; later writes do nothing.
    bool stopped() const { return stopped_; }
    // Why the printer failed, in one line: the command's first line of
    // error output, or the system's reason; empty when nothing is known.
    const std::string& failure() const { return failure_; }

private:
    int start_command(const std::string& command);
    int open_device(const std::string& path);
    bool keep_waiting();
    void drain_errors();
    bool wait_for_command(int ms, bool asking);
    void end_command();
    int command_result();

    KeepWaiting keep_waiting_;
    UniqueFd out_;
    UniqueFd errors_;     // the command's error output, read as it comes
    std::string error_text_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool exited_ = false;
    bool stopped_ = false;
    bool failed_ = false;
    std::string failure_;
};

} // namespace pc::dos
