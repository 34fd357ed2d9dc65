// A text stream bound to the console: opened for reading it is the line
// reader (one edited line per fill of its buffer), opened for anything else
// it is the screen writer (every character through tty_write_char, then a
// Ctrl-Break check per batch).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

class Console;

class ConsoleStream {
public:
    static constexpr uint16_t BUFFER_SIZE = 128;
    enum class Mode : uint8_t { Closed, Input, Output };

    ConsoleStream() = default;
    ConsoleStream(const ConsoleStream&) = delete;
    ConsoleStream& operator=(const ConsoleStream&) = delete;

    // The open step of a console stream; a stream never attached stays closed.
    void open_input();
    void open_output();
    void close() {}
    Mode mode() const { return mode_; }
    const std::string& name() const { return name_; }

    // Output: the text goes out in batches of the buffer's size, the last
    // one flushed at the end of the call, as a write statement does.
    void write(std::string_view text);
    void write_line(std::string_view text);
    void flush();

    // Input: the next line without its CR LF; a Ctrl-Z stored by the line
    // reader ends the line and stays, so eof() turns true.
    std::string read_line();
    bool eof();
    // The read step: one line from the keyboard into the buffer.
    void fill();
    std::string_view buffered() const
    {
        return {reinterpret_cast<const char*>(buf_.data()), end_};
    }

private:
    friend class Console;

    void write_step();

    Console* console_ = nullptr;
    Mode mode_ = Mode::Closed;
    std::string name_;
    std::array<uint8_t, BUFFER_SIZE> buf_{};
    uint16_t pos_ = 0;
    uint16_t end_ = 0;
};

} // namespace console
