// The libvterm terminal of the end-to-end tests: forkpty, a poll loop that
// feeds libvterm, and libvterm's own replies and key encodings written back.
#include "vterm_terminal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Encodes one code point as UTF-8 of one to four bytes. For example, 0xE9 gives C3 A9, and 0x20AC
// gives E2 82 AC.
void append_utf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

// libvterm is fully set up before the fork, so the output callback is in place before the program
// can write anything. Passing the size to forkpty means the program sees cols x rows from its
// first query. If forkpty fails, the exception frees vt_ through its deleter.
VtermTerminal::VtermTerminal(const std::vector<std::string>& argv, const std::string& term,
                             const std::vector<std::pair<std::string, std::string>>& env,
                             int cols, int rows)
    : rows_(rows), cols_(cols), vt_(vterm_new(rows, cols))
{
    vterm_set_utf8(vt_.get(), 1);
    // Both libvterm's replies to the program's queries and the keys it encodes come out through
    // this callback, which writes them to the pty.
    vterm_output_set_callback(vt_.get(), &VtermTerminal::output, this);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    winsize ws{};
    ws.ws_row = (unsigned short)rows;
    ws.ws_col = (unsigned short)cols;
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ < 0)
        throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        // This runs in the child only. LANG is set before `env`, so an entry in `env` can override
        // it; the same goes for TERM.
        setenv("TERM", term.c_str(), 1);
        setenv("LANG", "C.UTF-8", 1);
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // 127 is the status the parent sees when the program cannot be executed.
        _exit(127);
    }
}

VtermTerminal::~VtermTerminal()
{
    // The child is killed and waited for only while unreaped. Once running() has reaped it, the
    // pid may already belong to another process.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0)
        close(fd_);
}

void VtermTerminal::output(const char* bytes, size_t len, void* user)
{
    static_cast<VtermTerminal*>(user)->send(std::string_view(bytes, len));
}

// Partial writes are continued from where they stopped. On an error or a zero-byte write, the rest
// of the bytes is dropped without a report; after hang_up, for instance, fd_ is -1 and the write
// fails.
void VtermTerminal::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes.remove_prefix(std::size_t(n));
    }
}

void VtermTerminal::press(VTermKey key, VTermModifier mod)
{
    vterm_keyboard_key(vt_.get(), key, mod);
}

void VtermTerminal::press_char(uint32_t c, VTermModifier mod)
{
    vterm_keyboard_unichar(vt_.get(), c, mod);
}

// Reads in chunks of up to 8192 bytes and feeds them to libvterm, which may reply through output()
// while parsing. Polling continues until the deadline passes with nothing more to read.
void VtermTerminal::pump(int ms)
{
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{fd_, POLLIN, 0};
        // A negative timeout would make poll wait forever, so the remaining time is clamped to 0.
        int r = poll(&p, 1, int(std::max<long long>(left, 0)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return;
        char buf[8192];
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) {
            // The program has let go of the terminal; its end may still be
            // on the way, so the time is waited out rather than spun.
            std::this_thread::sleep_until(end);
            return;
        }
        vterm_input_write(vt_.get(), buf, std::size_t(n));
    }
}

std::string VtermTerminal::row(int r) const
{
    std::string text;
    for (int c = 0; c < cols_; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        // A width-0 cell is skipped. An empty cell counts as one space, and combining characters
        // follow their base character in the same cell.
        if (cell.width == 0)
            continue; // the right half of a wide character
        if (cell.chars[0] == 0)
            text += ' ';
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
            append_utf8(text, cell.chars[i]);
    }
    // Because trailing blanks are trimmed, a blank row reads as "".
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string VtermTerminal::screen() const
{
    std::string all;
    // Every row, blank or not, ends in "\n", so 25 rows always give 25 lines.
    for (int r = 0; r < rows_; ++r)
        all += row(r) + "\n";
    return all;
}

bool VtermTerminal::wait_for_row(int r, std::string_view text, int timeout_ms)
{
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // A negative r searches the whole screen for a substring; otherwise the row must equal the
        // text exactly.
        bool found = r < 0 ? screen().find(text) != std::string::npos : row(r) == text;
        if (found)
            return true;
        // The check comes before pumping, so a screen that already matches returns true even with
        // a timeout of 0.
        if (Clock::now() >= end)
            return false;
        pump(20);
    }
}

bool VtermTerminal::wait_for(std::string_view text, int timeout_ms)
{
    return wait_for_row(-1, text, timeout_ms);
}

bool VtermTerminal::running()
{
    if (reaped_)
        return false;
    // With WNOHANG, waitpid returns pid_ only once the child has ended, and status_ then holds the
    // raw wait status. Later calls return false without calling waitpid again.
    if (waitpid(pid_, &status_, WNOHANG) == pid_)
        reaped_ = true;
    return !reaped_;
}

std::optional<int> VtermTerminal::end_status(int timeout_ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (running() && Clock::now() < end) {
        // Pumping keeps the pty drained while waiting. After hang_up there is no fd to read, so
        // the loop only sleeps.
        if (fd_ >= 0)
            pump(20);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!reaped_)
        return std::nullopt;
    // The raw wait status is returned; it still has to be taken apart with WIFEXITED and
    // WEXITSTATUS.
    return status_;
}

void VtermTerminal::hang_up()
{
    // Setting fd_ to -1 keeps the destructor from closing the descriptor a second time, and makes
    // end_status stop pumping.
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

} // namespace e2e
