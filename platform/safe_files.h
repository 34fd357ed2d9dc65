// Host files handled so that no odd file, full disk or planted link can
// cost the user data: existing files are opened only when they are regular
// files, without blocking and without taking a terminal; reads stop at what
// the program can use; new files are created exclusively and never through
// a link; a file is replaced by a complete new one renamed over it, and a
// link is followed for that only when the user running the program or root
// owns it; the files of one save are written under an advisory lock.
//
// Results are errno values (0 for success): the DOS layer turns them into
// its error numbers.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace pc::files {

using Fd = UniqueFd;

// What open_regular gives for a FIFO, a device, a socket or a directory
// (not an errno value: those are all smaller).
constexpr int NOT_REGULAR = 4096;

struct Opened {
    Fd fd;
    int error = 0; // errno of the failure; NOT_REGULAR for what is not a plain file
};

enum class Access { Read, ReadWrite };

// An existing file, only when it is a regular file. The open never blocks
// (a FIFO without a writer) and never makes a terminal ours.
Opened open_regular(const std::filesystem::path& path, Access access = Access::Read);

// The file that a replacement of path (see below) would replace, opened:
// only a regular file, and never through a link that a replacement would
// not follow (ELOOP then). For what is kept of it, or to change it in place.
Opened open_replaced(const std::filesystem::path& path, Access access);

// Up to max bytes from the current position; fewer only at the end of the
// file. nullopt on a read fault.
std::optional<std::vector<uint8_t>> read_at_most(int fd, std::size_t max);

// All of bytes, or errno.
int write_all(int fd, const uint8_t* bytes, std::size_t size);
// The rest of in onto out, in blocks; 0 or errno.
int copy_rest(int in, int out);

// A new file, created exclusively and never through a link (O_EXCL and
// O_NOFOLLOW); mode before the umask.
Opened create_new(const std::filesystem::path& path, mode_t mode);
// The same for a signal handler (async-signal-safe): a descriptor, or -1
// with errno set.
int create_new_fd(const char* path, mode_t mode);

// Where a replacement of path goes: path itself, or, while it is a
// symbolic link owned by the user running the program or by root, the file
// the link names. A link anyone else owns is replaced itself, so that a
// link planted in a shared folder never makes us write elsewhere.
std::filesystem::path replacement_target(const std::filesystem::path& path);

// Fills a new file beside path's replacement target through write (which
// gets its descriptor and returns 0 or errno), syncs it and renames it over
// the old file, which keeps its mode and, where allowed, its owner. An old
// file that is not a regular file or is not writable is refused (EACCES);
// on any failure the old file stays whole and the new one is removed.
int replace(const std::filesystem::path& path, const std::function<int(int fd)>& write);

// Advisory locks on folders for the lifetime of the object: writers of a
// set of files (a save and the files derived from it) that lock the same
// folders take turns. Folders are locked in a fixed order, so two savers
// never wait on each other; a folder that cannot be opened is not locked.
class FolderLocks {
public:
    explicit FolderLocks(const std::vector<std::filesystem::path>& folders);
    FolderLocks(const FolderLocks&) = delete;
    FolderLocks& operator=(const FolderLocks&) = delete;
    // How many folders are held (for tests).
    std::size_t held() const { return locks_.size(); }

private:
    std::vector<Fd> locks_;
};

} // namespace pc::files
