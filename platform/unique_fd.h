// A file descriptor that is closed on every path.
#pragma once

#include <unistd.h>
#include <utility>

namespace pc {

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    // Closes the descriptor held; the result of close(), or 0 when none.
    int reset(int fd = -1)
    {
        int r = 0;
        if (fd_ >= 0)
            r = ::close(fd_);
        fd_ = fd;
        return r;
    }

private:
    int fd_;
};

} // namespace pc
