// DOS files on the host: DOS names mapped to host paths with case-blind
// lookup, the current directory, whole byte files with safe saves, DOS text
// lines, and the CON and LPT1 devices.
#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <cstdlib>
#include <utility>

#include "platform/printer.h"
#include "platform/runtime.h"

namespace fs = std::filesystem;

namespace pc::dos {

namespace {

constexpr char CTRL_Z = 26;

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool same_letters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Drive D is read from DOS_DRIVE_D; an empty value counts as unset.
std::optional<fs::path> drive_mapping(char letter)
{
    std::string var = "DOS_DRIVE_";
    var.push_back(letter);
    const char* v = std::getenv(var.c_str());
    if (v == nullptr || *v == '\0')
        return std::nullopt;
    return fs::path(v);
}

bool path_within(const fs::path& inner, const fs::path& outer)
{
    // Compares path components, not characters, so /home/user2 is not within /home/user.
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    // A trailing separator on outer leaves an empty last component, which is also accepted.
    return o == outer.end() || (o->empty() && std::next(o) == outer.end());
}

// The current drive: the mapped drive whose directory holds the current
// directory (the deepest one), else C.
char current_drive(const fs::path& cwd)
{
    char best = 'C';
    std::size_t best_depth = 0;
    // Every letter is tried and depth counts components. With C at /home and D at /home/u/d, a cwd
    // of /home/u/d/x picks D. Equal depths keep the earlier letter, and with no match the answer
    // is C.
    for (char d = 'A'; d <= 'Z'; ++d) {
        auto root = drive_mapping(d);
        if (!root)
            continue;
        auto norm = root->lexically_normal();
        auto depth = std::size_t(std::distance(norm.begin(), norm.end()));
        if (path_within(cwd, norm) && depth > best_depth) {
            best = d;
            best_depth = depth;
        }
    }
    return best;
}

// The entry of dir named like name: the exact name when it exists, else the
// first (in sorted order) that differs only in case.
std::optional<std::string> find_entry(const fs::path& dir, const std::string& name)
{
    std::error_code ec;
    // symlink_status lets a dangling link still count as the exact entry.
    if (fs::exists(fs::symlink_status(dir / name, ec)))
        return name;
    std::vector<std::string> matches;
    // A directory read error ends the scan quietly, and the matches found so far still count.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (same_letters(entry, name))
            matches.push_back(entry);
    }
    if (matches.empty())
        return std::nullopt;
    // The byte-wise smallest match wins regardless of directory order; for "Readme", "README" is
    // chosen over "readme".
    return *std::min_element(matches.begin(), matches.end());
}

std::vector<std::string> components(std::string_view rest)
{
    // Empty pieces from leading, trailing or doubled separators are dropped: "\A\\B\" gives A and
    // B.
    std::vector<std::string> parts;
    std::string part;
    for (char c : rest) {
        if (is_separator(c)) {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// Where a name starts: the root of its drive, or the current directory.
std::optional<fs::path> base_of(std::string_view& name)
{
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec)
        return std::nullopt;
    // The name is taken by reference, so a drive prefix removed here leaves the caller parsing
    // only the rest.
    bool has_drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (!has_drive) // a name without a drive is a host path
        return (!name.empty() && is_separator(name[0])) ? fs::path("/") : cwd;
    char letter = upper(name[0]);
    name.remove_prefix(2);
    bool is_current = letter == current_drive(cwd);
    auto root = drive_mapping(letter);
    // An unmapped drive is accepted only when it is the current one, whose root is then "/".
    if (!root && !is_current)
        return std::nullopt;
    fs::path drive_root = root ? *root : fs::path("/");
    if (!name.empty() && is_separator(name[0]))
        return drive_root;
    // A drive-relative name such as "D:FILE" starts in the current directory only when D is
    // current; otherwise it starts at D's root.
    return is_current ? cwd : drive_root;
}

using files::Fd;

// Takes a line from data at pos by the DOS text rules; pos moves past the
// line's end.
std::string take_line(std::string_view data, std::size_t& pos, std::size_t max_len)
{
    std::string line;
    while (pos < data.size()) {
        // Characters past max_len are consumed but dropped: "ABCDE\r\nF" with max_len 3 gives
        // "ABC" and leaves pos at 7.
        char c = data[pos++];
        if (c == '\r') {
            if (pos < data.size() && data[pos] == '\n')
                ++pos;
            break;
        }
        if (c == '\n')
            break;
        if (line.size() < max_len)
            line.push_back(c);
    }
    return line;
}

std::string_view before_ctrl_z(std::string_view data)
{
    // With no Ctrl-Z, find gives npos and substr keeps everything.
    return data.substr(0, data.find(CTRL_Z));
}

} // namespace

std::optional<fs::path> resolve(std::string_view dos_name)
{
    if (dos_name.empty())
        return std::nullopt;
    auto base = base_of(dos_name);
    if (!base)
        return std::nullopt;
    fs::path path = *base;
    auto parts = components(dos_name);
    // Components are taken left to right from the base. "." is skipped and ".." is applied
    // lexically to the path built so far, so at "/" it stays at "/".
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        bool last = i + 1 == parts.size();
        if (part == ".")
            continue;
        if (part == "..") {
            path = path.parent_path();
            continue;
        }
        std::error_code ec;
        // Every component after "." and ".." must be looked up in an existing directory.
        if (!fs::is_directory(path, ec))
            return std::nullopt;
        auto entry = find_entry(path, part);
        // Only the last component may be missing; it keeps its given spelling, so a new file is
        // created under that name.
        if (!entry && !last)
            return std::nullopt;
        path /= entry ? *entry : part;
    }
    return path;
}

std::string current_dir()
{
    std::error_code ec;
    auto p = fs::current_path(ec);
    // When the current directory cannot be read, "/" is reported.
    return ec ? std::string("/") : p.string();
}

bool change_dir(std::string_view dos_name)
{
    auto p = resolve(dos_name);
    return p && ::chdir(p->c_str()) == 0;
}

bool make_dir(std::string_view dos_name)
{
    auto p = resolve(dos_name);
    // 0777 is reduced by the process umask.
    return p && ::mkdir(p->c_str(), 0777) == 0;
}

bool file_exists(std::string_view dos_name)
{
    auto p = resolve(dos_name);
    std::error_code ec;
    return p && fs::exists(*p, ec) && !fs::is_directory(*p, ec);
}

int remove_file(std::string_view dos_name)
{
    auto p = resolve(dos_name);
    if (!p)
        return err::PATH_NOT_FOUND;
    std::error_code ec;
    // A link to a directory is unlinked as a link, while a real directory is refused with access
    // denied.
    if (fs::is_directory(fs::symlink_status(*p, ec)))
        return err::ACCESS_DENIED;
    return ::unlink(p->c_str()) == 0 ? 0 : dos_error_from_errno(errno);
}

std::optional<std::vector<uint8_t>> read_bytes(std::string_view dos_name, std::size_t max)
{
    auto p = resolve(dos_name);
    if (!p)
        return std::nullopt;
    files::Opened f = files::open_regular(*p);
    if (!f.fd.valid())
        return std::nullopt;
    return files::read_at_most(f.fd.get(), max);
}

namespace {

int write_error(int e) { return dos_error_from_errno(e, true); }

int replace_named(std::string_view dos_name, const std::function<int(int fd)>& write)
{
    auto p = resolve(dos_name);
    if (!p)
        return err::PATH_NOT_FOUND;
    // Errors from files::replace come back as errno values and are mapped with the write flag.
    const int e = files::replace(*p, write);
    return e == 0 ? 0 : write_error(e);
}

int write_vector(int fd, const std::vector<uint8_t>& bytes)
{
    return files::write_all(fd, bytes.data(), bytes.size());
}

std::vector<fs::path> folders_of(const std::vector<std::string>& dos_names)
{
    std::vector<fs::path> folders;
    // Names that do not resolve add no folder.
    for (const std::string& name : dos_names)
        if (auto p = resolve(name))
            folders.push_back(p->parent_path());
    return folders;
}

} // namespace

int write_bytes_safely(std::string_view dos_name, const std::vector<uint8_t>& bytes)
{
    return replace_named(dos_name, [&](int fd) { return write_vector(fd, bytes); });
}

int write_over_start_safely(std::string_view dos_name, const std::vector<uint8_t>& bytes)
{
    auto p = resolve(dos_name);
    if (!p)
        return err::PATH_NOT_FOUND;
    // The old file is opened before the replacement starts so that its bytes past the new start
    // can be copied. Writing 10 bytes over a 100-byte file keeps old bytes 10 to 99 after them.
    files::Opened old = files::open_replaced(*p, files::Access::Read);
    return replace_named(dos_name, [&](int fd) {
        if (const int e = write_vector(fd, bytes))
            return e;
        if (!old.fd.valid() || ::lseek(old.fd.get(), off_t(bytes.size()), SEEK_SET) < 0)
            return 0; // nothing after the start to keep
        return files::copy_rest(old.fd.get(), fd);
    });
}

std::optional<int> copy_file_safely(std::string_view source, std::string_view destination)
{
    auto p = resolve(source);
    if (!p)
        return std::nullopt;
    files::Opened in = files::open_regular(*p);
    // An unreadable source returns nullopt before replace runs, so the destination is untouched.
    if (!in.fd.valid())
        return std::nullopt;
    return replace_named(destination, [&](int fd) { return files::copy_rest(in.fd.get(), fd); });
}

FileSetLock::FileSetLock(const std::vector<std::string>& dos_names) : locks_(folders_of(dos_names)) {}

std::vector<std::string> split_text(std::string_view bytes, std::size_t max_len)
{
    // Text after the first Ctrl-Z is dropped. "A\r\n" gives one line, not a trailing empty one,
    // and a last line without an ending is still returned.
    std::string_view data = before_ctrl_z(bytes);
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < data.size())
        lines.push_back(take_line(data, pos, max_len));
    return lines;
}

std::string join_text(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& line : lines) {
        out += line;
        // Every line gets CR LF, the last one included, so split_text gives these lines back when
        // none holds CR, LF or Ctrl-Z or exceeds max_len.
        out += "\r\n";
    }
    return out;
}

namespace {

constexpr std::size_t TEXT_BLOCK = 256 * 1024;

// Where the first CR, LF or Ctrl-Z lies in p[0, n), or n.
std::size_t line_stop(const char* p, std::size_t n)
{
    std::size_t stop = n;
    // Each search only covers bytes before the earliest stop found so far.
    for (char c : {'\r', '\n', CTRL_Z})
        if (const void* q = std::memchr(p, c, stop))
            stop = std::size_t(static_cast<const char*>(q) - p);
    return stop;
}

} // namespace

bool TextReader::open(std::string_view dos_name)
{
    // State is reset first, so a failed open leaves a reader for which eof() is true and failed()
    // false.
    fd_.reset();
    pos_ = end_ = 0;
    ended_ = true;
    failed_ = false;
    auto p = resolve(dos_name);
    if (!p)
        return false;
    files::Opened f = files::open_regular(*p);
    if (!f.fd.valid())
        return false;
    fd_ = std::move(f.fd);
    buf_.resize(TEXT_BLOCK);
    ended_ = false;
    return true;
}

bool TextReader::fill()
{
    pos_ = end_ = 0;
    // EINTR is retried. A read of zero or an error ends the stream and closes the descriptor, and
    // only an error sets failed_.
    while (!ended_) {
        const ssize_t n = ::read(fd_.get(), buf_.data(), buf_.size());
        if (n > 0) {
            end_ = std::size_t(n);
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        failed_ = n < 0;
        ended_ = true;
        fd_.reset();
    }
    return false;
}

bool TextReader::eof()
{
    if (pos_ == end_)
        fill();
    // A Ctrl-Z at the read position ends the text, even in the middle of a line.
    if (pos_ < end_ && buf_[pos_] == CTRL_Z) {
        ended_ = true; // nothing after a Ctrl-Z is text
        pos_ = end_ = 0;
        fd_.reset();
    }
    return pos_ == end_;
}

std::string TextReader::read_line(std::size_t max_len)
{
    std::string line;
    while (!eof()) {
        const std::size_t n = end_ - pos_;
        const std::size_t stop = line_stop(buf_.data() + pos_, n);
        // Appending is clipped so the line never exceeds max_len; the rest of an over-long line is
        // skipped without being stored.
        if (line.size() < max_len)
            line.append(buf_.data() + pos_, std::min(stop, max_len - line.size()));
        pos_ += stop;
        if (stop == n)
            continue; // the line goes on in the next block
        const char c = buf_[pos_];
        // The Ctrl-Z stays in the buffer so that eof() ends the stream on the next call.
        if (c == CTRL_Z)
            break; // eof() sees it next
        ++pos_;
        // eof() may refill the buffer (resetting pos_ to 0), so an LF that opens the next block is
        // still skipped after a CR.
        if (c == '\r' && !eof() && buf_[pos_] == '\n')
            ++pos_;
        break;
    }
    return line;
}

namespace {

enum class Device { None, Console, Printer };

Device device_named(std::string_view name)
{
    // A trailing colon is ignored, so "lpt1:" names the printer.
    if (!name.empty() && name.back() == ':')
        name.remove_suffix(1);
    // NUL is handled the same as CON: both discard what is written.
    if (same_letters(name, "CON") || same_letters(name, "NUL"))
        return Device::Console;
    if (same_letters(name, "LPT1") || same_letters(name, "PRN"))
        return Device::Printer;
    return Device::None;
}

} // namespace

OutputChannel::OutputChannel() = default;

OutputChannel::~OutputChannel()
{
    close();
}

int OutputChannel::open(std::string_view dos_name, bool append)
{
    // Any channel already open is closed first, and its status is ignored.
    close();
    switch (device_named(dos_name)) {
    case Device::Console:
        kind_ = Kind::Console;
        return 0;
    case Device::Printer: {
        auto printer = std::make_unique<Printer>();
        // When the printer fails to open, the channel stays closed and its error is returned.
        if (const int e = printer->open(); e != 0)
            return e;
        printer_ = std::move(printer);
        kind_ = Kind::Printer;
        return 0;
    }
    case Device::None: {
        auto p = resolve(dos_name);
        if (!p)
            return err::PATH_NOT_FOUND;
        // "ab" appends, creating the file when missing; "wb" truncates or creates it.
        file_ = std::fopen(p->c_str(), append ? "ab" : "wb");
        kind_ = Kind::File;
        break;
    }
    }
    // Only the file branch reaches here, because the console and printer cases return earlier.
    if (file_ == nullptr) {
        kind_ = Kind::None;
        return dos_error_from_errno(errno, true);
    }
    return 0;
}

int OutputChannel::write(std::string_view bytes)
{
    switch (kind_) {
    case Kind::None:
        return err::FILE_NOT_OPEN;
    case Kind::Console:
        return 0;
    case Kind::File:
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
            return write_error(errno);
        return 0;
    case Kind::Printer:
        return printer_->write(bytes);
    }
    return err::FILE_NOT_OPEN;
}

int OutputChannel::close()
{
    // The kind and file are cleared first, so the channel reads as closed whatever close returns.
    // Closing a channel that is not open gives FILE_NOT_OPEN.
    Kind kind = std::exchange(kind_, Kind::None);
    std::FILE* f = std::exchange(file_, nullptr);
    switch (kind) {
    case Kind::None:
        return err::FILE_NOT_OPEN;
    case Kind::Console:
        return 0;
    case Kind::File:
        return std::fclose(f) == 0 ? 0 : write_error(errno);
    case Kind::Printer:
        // The printer object is released from the channel and destroyed once its close returns.
        return std::exchange(printer_, nullptr)->close();
    }
    return 0;
}

} // namespace pc::dos
