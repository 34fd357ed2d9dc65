// Files that are not what a program expects, for the tests of every reader
// and writer: a FIFO (whose open or read would wait for ever), a link to
// /dev/zero (which never ends), a directory, a 1 GB file; a watchdog that
// ends a test which blocks; a child process that measures the memory a call
// takes; and a child process that runs as another user.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace odd_files {

enum class Kind { Fifo, DevZeroLink, Directory };

inline const char* name(Kind k)
{
    switch (k) {
    case Kind::Fifo:
        return "a FIFO";
    case Kind::DevZeroLink:
        return "a link to /dev/zero";
    case Kind::Directory:
        return "a directory";
    }
    return "?";
}

inline void make(const std::filesystem::path& at, Kind k)
{
    switch (k) {
    case Kind::Fifo:
        if (::mkfifo(at.c_str(), 0666) != 0)
            throw std::runtime_error("mkfifo " + at.string());
        break;
    case Kind::DevZeroLink:
        std::filesystem::create_symlink("/dev/zero", at);
        break;
    case Kind::Directory:
        std::filesystem::create_directory(at);
        break;
    }
}

constexpr Kind ALL[] = {Kind::Fifo, Kind::DevZeroLink, Kind::Directory};

constexpr off_t ONE_GB = off_t(1) << 30;

// A file of size bytes that starts with head; the rest is a hole, so that
// it costs no disk space.
inline void make_huge(const std::filesystem::path& at, const std::string& head, off_t size = ONE_GB)
{
    const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool ok = fd >= 0 && ::write(fd, head.data(), head.size()) == ssize_t(head.size())
                    && ::ftruncate(fd, size) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        throw std::runtime_error("cannot make " + at.string());
}

// Ends the test process if what runs meanwhile blocks for good (on a FIFO).
class Watchdog {
public:
    explicit Watchdog(unsigned seconds = 20) { ::alarm(seconds); }
    ~Watchdog() { ::alarm(0); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

// Runs body in a child process and returns its exit code (body's result),
// or -1 when the child did not exit normally (a signal, bad_alloc).
inline int in_child(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Cost {
    double seconds = 0;
    long peak_growth_kb = 0;
};

// What call costs in time and in peak memory, measured in a child process
// (a parent's earlier peak would hide it). -1 seconds when the child failed.
inline Cost cost_of(const std::function<void()>& call)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {-1, 0};
    const int code = in_child([&] {
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        const auto t0 = std::chrono::steady_clock::now();
        call();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const Cost c{took.count(), after.ru_maxrss - before.ru_maxrss};
        return ::write(fds[1], &c, sizeof c) == ssize_t(sizeof c) ? 0 : 1;
    });
    ::close(fds[1]);
    Cost c{-1, 0};
    if (code != 0 || ::read(fds[0], &c, sizeof c) != ssize_t(sizeof c))
        c = {-1, 0};
    ::close(fds[0]);
    return c;
}

// User ids for tests that need other users: only root can act as them.
constexpr uid_t OTHER_USER = 65534; // nobody
constexpr uid_t THIRD_USER = 65533;

inline bool can_be_other_users()
{
    return ::geteuid() == 0;
}

// Runs body in a child process as uid (group the same number), and returns
// body's result, or 98 when the child could not become that user.
inline int as_user(uid_t uid, const std::function<int()>& body)
{
    return in_child([&] {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0
            || ::setresuid(uid, uid, uid) != 0)
            return 98;
        return body();
    });
}

} // namespace odd_files
