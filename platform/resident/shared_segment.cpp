// shm_open and mmap behind RAII; the user check on open keeps a program
// from trusting memory planted under a predictable name by someone else.
#include "platform/resident/shared_segment.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pc::resident {

namespace {

uint8_t* map(int fd, std::size_t size)
{
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

} // namespace

// O_EXCL makes creation fail rather than open an object that appeared after the unlink above, so
// the segment returned is always one this call made.
SharedSegment SharedSegment::create(const std::string& name, std::size_t size)
{
    shm_unlink(name.c_str()); // a stale object of an ended host
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "shm_open " + name);
    // fchmod sets the mode to exactly 0600, whatever the umask took from the mode given to
    // shm_open.
    if (fchmod(fd, 0600) != 0 || ftruncate(fd, off_t(size)) != 0) {
        // errno is saved before close(), which may change it.
        int e = errno;
        ::close(fd);
        shm_unlink(name.c_str());
        throw std::system_error(e, std::generic_category(), "shm size " + name);
    }
    uint8_t* data = map(fd, size);
    // Taken straight after mmap, before close() can change it; it is only used when the mapping
    // failed.
    int e = errno;
    ::close(fd);
    if (!data) {
        shm_unlink(name.c_str());
        throw std::system_error(e, std::generic_category(), "mmap " + name);
    }
    // Owner true: release() will unlink the name when this object lets go.
    return SharedSegment(name, data, size, true);
}

std::optional<SharedSegment> SharedSegment::open(const std::string& name)
{
    // Without O_CREAT a missing name fails here, giving nothing.
    int fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    // Accepted only when this user owns it, no group or other bits are set and it has a size. For
    // example, mode 0640 gives 0640 & 077 = 040 and is refused.
    bool ours = fstat(fd, &st) == 0 && st.st_uid == getuid() && (st.st_mode & 077) == 0
                && st.st_size > 0;
    // The mapping takes the object's own size as fstat found it.
    uint8_t* data = ours ? map(fd, std::size_t(st.st_size)) : nullptr;
    ::close(fd);
    if (!data)
        return std::nullopt;
    return SharedSegment(name, data, std::size_t(st.st_size), false);
}

SharedSegment::SharedSegment(SharedSegment&& other) noexcept
    : name_(std::move(other.name_)), data_(other.data_), size_(other.size_), owner_(other.owner_)
{
    // The moved-from object keeps no mapping or ownership, so its destructor neither unmaps nor
    // unlinks.
    other.data_ = nullptr;
    other.owner_ = false;
}

SharedSegment& SharedSegment::operator=(SharedSegment&& other) noexcept
{
    if (this != &other) {
        // The segment held until now is unmapped, and unlinked if owned, before this one takes the
        // other's.
        release();
        name_ = std::move(other.name_);
        data_ = other.data_;
        size_ = other.size_;
        owner_ = other.owner_;
        other.data_ = nullptr;
        other.owner_ = false;
    }
    return *this;
}

SharedSegment::~SharedSegment()
{
    release();
}

// Calling it twice does nothing the second time: data_ is null and owner_ false.
void SharedSegment::release()
{
    if (data_)
        munmap(data_, size_);
    data_ = nullptr;
    if (owner_)
        shm_unlink(name_.c_str());
    owner_ = false;
}

// It opens its own descriptor, so the lock does not depend on any mapping of the segment.
SegmentLock::SegmentLock(const std::string& name)
    : fd_(shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0))
{
    if (fd_ < 0)
        return;
    // Retried only when a signal interrupts the wait.
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

SegmentLock::~SegmentLock()
{
    if (fd_ >= 0)
        ::close(fd_); // the lock goes with the descriptor
}

std::string segment_name(long host_pid, uint16_t segment)
{
    char buf[64];
    // For example, uid 1000, host 4321 and segment 0x2A give "/qc-1000-4321-002A".
    std::snprintf(buf, sizeof buf, "/qc-%u-%ld-%04X", unsigned(getuid()), host_pid,
                  unsigned(segment));
    return buf;
}

} // namespace pc::resident
