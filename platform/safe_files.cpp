// Safe opening, reading, creating, replacing and locking of host files.
#include "platform/safe_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>

namespace fs = std::filesystem;

namespace pc::files {

namespace {

// The largest request read_at_most makes per read, and the piece size copy_rest moves at a time.
constexpr std::size_t BLOCK = 64 * 1024;
constexpr int MAX_LINK_HOPS = 40;

Opened failure(int error)
{
    Opened o;
    o.error = error;
    return o;
}

// A link is followed only when it belongs to the effective user or to root.
bool owner_may_be_followed(uid_t owner)
{
    return owner == ::geteuid() || owner == 0;
}

// Flushes the folder's entries so that a rename in it lasts; an empty path means the current
// folder, and one that cannot be opened is passed over.
void sync_folder(const fs::path& folder)
{
    Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());
}

// A name for a new file beside target that no other writer picks.
fs::path temporary_beside(const fs::path& target, unsigned attempt)
{
    // The shared counter keeps threads of one process apart and the pid keeps processes apart: for
    // /a/b.txt, pid 42, count 3 and attempt 0 the name is /a/.b.txt.42.3.tmp.
    static std::atomic<unsigned> counter{0};
    const unsigned n = counter.fetch_add(1) + attempt;
    return target.parent_path() / ("." + target.filename().string() + "." + std::to_string(::getpid())
                                   + "." + std::to_string(n) + ".tmp");
}

// The new file of a replacement, removed again unless it was renamed into place.
class Temporary {
public:
    Temporary(const fs::path& target, mode_t mode)
    {
        // Only EEXIST leads to another name; any other error ends the loop at once, and after 100
        // clashes error_ stays EEXIST.
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            path_ = temporary_beside(target, attempt);
            Opened o = create_new(path_, mode);
            error_ = o.error;
            fd_ = std::move(o.fd);
            if (error_ != EEXIST)
                break;
        }
    }
    ~Temporary()
    {
        fd_.reset();
        // A file is removed only if this object created it and it was not renamed into place.
        if (error_ == 0 && !placed_)
            ::unlink(path_.c_str());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int error() const { return error_; }
    int fd() const { return fd_.get(); }
    // Syncs and closes; 0 or errno.
    int finish()
    {
        // The data reaches the disk before the rename, so the new name never shows a partly
        // written file.
        if (::fsync(fd_.get()) != 0)
            return errno;
        return ::close(fd_.release()) == 0 ? 0 : errno;
    }
    int rename_to(const fs::path& target)
    {
        if (::rename(path_.c_str(), target.c_str()) != 0)
            return errno;
        // Set only once the rename has succeeded, so the destructor never unlinks the target under
        // its new name.
        placed_ = true;
        return 0;
    }

private:
    Fd fd_;
    fs::path path_;
    int error_ = 0;
    bool placed_ = false;
};

} // namespace

namespace {

Opened open_checked(const fs::path& path, int flags)
{
    // Looked at before the open, so that a device is never even opened.
    struct stat st {};
    // With O_NOFOLLOW, lstat sees a link as a link, which is refused with ELOOP; stat follows
    // links instead.
    const int looked = (flags & O_NOFOLLOW) ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st);
    if (looked != 0)
        return failure(errno);
    if (S_ISLNK(st.st_mode))
        return failure(ELOOP);
    if (!S_ISREG(st.st_mode))
        return failure(NOT_REGULAR);
    // O_NONBLOCK keeps the open from waiting should the name have become a FIFO; it is cleared
    // below once the file proves regular.
    Fd fd(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        return failure(errno == EISDIR ? NOT_REGULAR : errno);
    // The name may have been swapped for something else meanwhile.
    if (::fstat(fd.get(), &st) != 0)
        return failure(errno);
    if (!S_ISREG(st.st_mode))
        return failure(NOT_REGULAR);
    const int status = ::fcntl(fd.get(), F_GETFL);
    if (status >= 0)
        ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK);
    Opened o;
    o.fd = std::move(fd);
    return o;
}

} // namespace

Opened open_regular(const fs::path& path, Access access)
{
    return open_checked(path, access == Access::Read ? O_RDONLY : O_RDWR);
}

Opened open_replaced(const fs::path& path, Access access)
{
    const int mode = access == Access::Read ? O_RDONLY : O_RDWR;
    // The same link resolution as replace(), so reading and replacing reach one file; a link left
    // unresolved is refused through O_NOFOLLOW.
    return open_checked(replacement_target(path), mode | O_NOFOLLOW);
}

std::optional<std::vector<uint8_t>> read_at_most(int fd, std::size_t max)
{
    // Grows a block at a time and trims to what each read returned: with max 100000 the reads ask
    // for 65536, then 34464. End of file stops early; any error but EINTR discards everything
    // read.
    std::vector<uint8_t> out;
    while (out.size() < max) {
        const std::size_t want = std::min(BLOCK, max - out.size());
        const std::size_t at = out.size();
        out.resize(at + want);
        const ssize_t n = ::read(fd, out.data() + at, want);
        if (n < 0 && errno == EINTR) {
            out.resize(at);
            continue;
        }
        if (n < 0)
            return std::nullopt;
        out.resize(at + std::size_t(n));
        if (n == 0)
            break;
    }
    return out;
}

int write_all(int fd, const uint8_t* bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        // Short writes go on from where they stopped; the result is 0 or the failing write's
        // errno.
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        done += std::size_t(n);
    }
    return 0;
}

int copy_rest(int in, int out)
{
    // Copies from the current offset of in to its end, stopping at the first read or write error.
    std::vector<uint8_t> buf(BLOCK);
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        if (const int e = write_all(out, buf.data(), std::size_t(n)))
            return e;
    }
}

int create_new_fd(const char* path, mode_t mode)
{
    // O_EXCL with O_NOFOLLOW fails with EEXIST whenever anything, a dangling link included,
    // already has the name.
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

Opened create_new(const fs::path& path, mode_t mode)
{
    Fd fd(create_new_fd(path.c_str(), mode));
    if (!fd.valid())
        return failure(errno);
    Opened o;
    o.fd = std::move(fd);
    return o;
}

fs::path replacement_target(const fs::path& path)
{
    fs::path p = path;
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || !owner_may_be_followed(st.st_uid))
            return p;
        std::error_code ec;
        const fs::path named = fs::read_symlink(p, ec);
        if (ec)
            return p;
        // A relative link is taken from the link's own folder: /d/a holding b leads to /d/b.
        p = named.is_absolute() ? named : p.parent_path() / named;
    }
    return p;
}

int replace(const fs::path& path, const std::function<int(int fd)>& write)
{
    const fs::path target = replacement_target(path);
    struct stat old {};
    // lstat, because the target may be a link left unfollowed, which is then replaced itself.
    const bool exists = ::lstat(target.c_str(), &old) == 0;
    const bool had_file = exists && S_ISREG(old.st_mode);
    if (exists && !had_file && !S_ISLNK(old.st_mode))
        return EACCES; // a folder, FIFO or device is never replaced by a file
    if (had_file && ::access(target.c_str(), W_OK) != 0)
        return EACCES; // a read-only file stays as it is, as on DOS
    // The kernel applies the umask to a new file's mode, as for a plain create.
    Temporary tmp(target, had_file ? S_IRUSR | S_IWUSR : 0666);
    if (tmp.error() != 0)
        return tmp.error();
    if (const int e = write(tmp.fd()))
        return e;
    if (had_file) {
        if (::fchown(tmp.fd(), old.st_uid, old.st_gid) != 0) {
            // Not ours to give away: the new file keeps our ownership.
        }
        if (::fchmod(tmp.fd(), old.st_mode & 07777) != 0)
            return errno;
    }
    if (const int e = tmp.finish())
        return e;
    // rename() never follows a link at the target: a link that is not
    // followed is replaced itself.
    if (const int e = tmp.rename_to(target))
        return e;
    sync_folder(target.parent_path());
    return 0;
}

// Each folder is known by device and inode, so one folder named twice is locked once; folders that
// cannot be opened or locked are left out without error.
FolderLocks::FolderLocks(const std::vector<fs::path>& folders)
{
    struct Held {
        dev_t dev;
        ino_t ino;
        Fd fd;
    };
    std::vector<Held> open;
    for (const fs::path& folder : folders) {
        Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat st {};
        if (!fd.valid() || ::fstat(fd.get(), &st) != 0)
            continue;
        const bool seen = std::any_of(open.begin(), open.end(), [&](const Held& h) {
            return h.dev == st.st_dev && h.ino == st.st_ino;
        });
        if (!seen)
            open.push_back({st.st_dev, st.st_ino, std::move(fd)});
    }
    // Sorted so that holders of overlapping sets take their locks in one order and cannot each
    // wait on the other.
    std::sort(open.begin(), open.end(), [](const Held& a, const Held& b) {
        return a.dev != b.dev ? a.dev < b.dev : a.ino < b.ino;
    });
    for (Held& h : open) {
        int r;
        do
            r = ::flock(h.fd.get(), LOCK_EX);
        while (r != 0 && errno == EINTR);
        if (r == 0)
            locks_.push_back(std::move(h.fd));
    }
}

} // namespace pc::files
