// DOS files and directories on the host: DOS names mapped to host paths,
// the current directory, byte files, text files with the DOS line rules,
// files of fixed-size records, delete, and the CON and LPT1 devices. The
// printer itself is platform/printer.h, the command interpreter
// platform/command.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/safe_files.h"

namespace pc {

namespace dos {

class Printer;

// A DOS name as a host path: '\' and '/' separate directories; "X:" maps
// to $DOS_DRIVE_X (the current drive's root is "/" when unset; other drives
// unset are refused). Each existing component is found without regard to
// case; a missing last component keeps the name as given. nullopt: no such
// path (a drive that is not mapped, or a missing directory on the way).
std::optional<std::filesystem::path> resolve(std::string_view dos_name);

std::string current_dir();                 // host path, as the programs show it
bool change_dir(std::string_view dos_name);
bool make_dir(std::string_view dos_name);
bool file_exists(std::string_view dos_name);
// 0 on success, else a DOS error number.
int remove_file(std::string_view dos_name);

// The first max bytes of a file (all of a shorter one): no more is ever
// read. nullopt when the file cannot be opened (missing, unreadable, or not
// a regular file: a FIFO, device or directory is never opened for reading)
// or a read fails.
std::optional<std::vector<uint8_t>> read_bytes(std::string_view dos_name, std::size_t max);

// Safe writes (see platform/safe_files.h): a complete new file renamed over
// the old one, which keeps its mode and owner; a link is followed only when
// the user running the program or root owns it. 0 on success, else a DOS
// error number; the old file stays whole.
int write_bytes_safely(std::string_view dos_name, const std::vector<uint8_t>& bytes);
// bytes over the start of a file whose rest stays as it was.
int write_over_start_safely(std::string_view dos_name, const std::vector<uint8_t>& bytes);
// A byte copy of source onto destination, streamed whatever its size.
// nullopt when the source cannot be opened (nothing is written).
std::optional<int> copy_file_safely(std::string_view source, std::string_view destination);

// Holds the folders of the named files under an advisory lock while it
// lives, so that a set of files written together (a save and the files
// derived from it) always comes from one writer.
class FileSetLock {
public:
    explicit FileSetLock(const std::vector<std::string>& dos_names);
    FileSetLock(const FileSetLock&) = delete;
    FileSetLock& operator=(const FileSetLock&) = delete;

private:
    files::FolderLocks locks_;
};

// Text lines by the DOS rules: a line ends at CR, a following LF is
// skipped, a lone LF also ends a line, Ctrl-Z ends the file; a line longer
// than max_len keeps its first max_len characters and the rest is skipped.
std::vector<std::string> split_text(std::string_view bytes, std::size_t max_len);
// Lines joined with CR LF after each.
std::string join_text(const std::vector<std::string>& lines);

// A text file read line by line as a stream: only the lines asked for are
// read, and the rest of an over-long line is skipped without being kept,
// so a huge file costs no more memory than a small one.
class TextReader {
public:
    // false when the file cannot be opened (as for read_bytes).
    bool open(std::string_view dos_name);
    // At the end of the file or at a Ctrl-Z.
    bool eof();
    std::string read_line(std::size_t max_len);
    // A read fault ended the text early.
    bool failed() const { return failed_; }

private:
    bool fill();

    files::Fd fd_;
    std::vector<char> buf_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = true;
    bool failed_ = false;
};

// An output channel: a file (created, or appended to and created when
// missing), CON or NUL (a no-op sink for our full-screen programs), or LPT1
// or PRN (the Printer, waiting for as long as the printer takes). Device
// names are matched without regard to case, with or without a trailing
// ':'. A printer command that fails makes close() return the device write
// fault.
class OutputChannel {
public:
    OutputChannel();
    ~OutputChannel();
    OutputChannel(const OutputChannel&) = delete;
    OutputChannel& operator=(const OutputChannel&) = delete;

    // 0 on success, else a DOS error number.
    int open(std::string_view dos_name, bool append = false);
    int write(std::string_view bytes);
    int close();
    bool is_open() const { return kind_ != Kind::None; }

private:
    enum class Kind { None, File, Console, Printer };
    Kind kind_ = Kind::None;
    std::FILE* file_ = nullptr;
    std::unique_ptr<Printer> printer_;
};

} // namespace dos
} // namespace pc
