// The run-time's fatal error: "Runtime error N at XXXX:YYYY." and exit code
// N. Raised as an exception so that every program restores the terminal (and
// the editor saves its text) before the report is written.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pc {

// Error numbers of the run-time that our programs can meet.
namespace err {
constexpr int FILE_NOT_FOUND = 2;
constexpr int PATH_NOT_FOUND = 3;
constexpr int TOO_MANY_FILES = 4;
constexpr int ACCESS_DENIED = 5;
constexpr int DISK_READ = 100;  // also: read past the end of a file
constexpr int DISK_WRITE = 101; // also: disk full
constexpr int FILE_NOT_OPEN = 103;
constexpr int DEVICE_WRITE = 160;
constexpr int INVALID_FLOAT_OP = 207;
} // namespace err

// The place of a failure, shown as segment:offset. Each call site that can
// fail passes its own constant, so a report tells which operation failed.
struct Place {
    uint16_t seg = 0;
    uint16_t off = 0;
};

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int code, Place where);
    int code() const { return code_; }
    Place where() const { return where_; }

private:
    int code_;
    Place where_;
};

// The terminal has gone away (end of file or an error where keys are
// read): the program ends as on a hangup, once the editor has kept its text.
class HangUp : public std::runtime_error {
public:
    HangUp();
};
// The exit code after a hang-up, as a shell reports a death by SIGHUP.
constexpr int HANGUP_EXIT = 129;

// "Runtime error 2 at 0000:01A3."
std::string runtime_error_text(int code, Place where);
[[noreturn]] void fail(int code, Place where = {});
// errno of a failed host call as the DOS error number. An I/O error counts
// as a read fault, or as a write fault when writing is set.
int dos_error_from_errno(int e);
int dos_error_from_errno(int e, bool writing);

} // namespace pc
