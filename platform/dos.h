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

// Whole byte files. read_bytes: nullopt when the file cannot be opened.
std::optional<std::vector<uint8_t>> read_bytes(std::string_view dos_name);
// Writes beside the old file and renames it over, keeping the old file's
// mode; 0 on success, else a DOS error number (the old file stays whole).
int write_bytes_safely(std::string_view dos_name, const std::vector<uint8_t>& bytes);

// Text lines by the DOS rules: a line ends at CR, a following LF is
// skipped, a lone LF also ends a line, Ctrl-Z ends the file; a line longer
// than max_len keeps its first max_len characters and the rest is skipped.
std::vector<std::string> split_text(std::string_view bytes, std::size_t max_len);
// Lines joined with CR LF after each.
std::string join_text(const std::vector<std::string>& lines);

// A text file opened for reading line by line.
class TextReader {
public:
    // false when the file cannot be opened.
    bool open(std::string_view dos_name);
    bool eof() const { return pos_ >= data_.size(); }
    std::string read_line(std::size_t max_len);

private:
    std::string data_;
    std::size_t pos_ = 0;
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
