// What the resident-program manager needs from the machine and DOS beneath
// it, beyond the interrupt vectors: whether DOS is busy, the current process,
// transfer area and Ctrl-Break state it switches, the timer handler's code
// for the SideKick test, the program's memory, staying resident and leaving.
// The platform binding implements it; tests use a fake.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "alarm/resident/far_address.h"

namespace pingal::resident {

// Paragraph (16-byte) segments of the program's memory block.
struct ProgramMemory {
    uint16_t psp = 0;        // the program's process segment, where its block starts
    uint16_t heap_top = 0;   // the end of the heap in use
    uint16_t memory_top = 0; // the end of the block (the word at PSP offset 2)
};

class ResidentPlatform {
public:
    virtual ~ResidentPlatform() = default;

    // Where this program's handlers and stubs are placed, and where its module
    // header lies (18 bytes and 9 for the identification text).
    virtual uint16_t code_segment() const = 0;
    virtual FarAddress module_header_address() const = 0;

    // DOS: version as major x 256 + minor, the busy count (InDOS) and the
    // critical-error flag.
    virtual uint16_t dos_version() const = 0;
    virtual uint8_t dos_busy_count() const = 0;
    virtual bool critical_error_flag() const = 0;
    // Guarded services the platform knows to be in progress besides those
    // the manager's own handlers see (busy_flags bits).
    virtual uint16_t busy_services() const = 0;

    // The context a procedure that uses DOS switches.
    virtual uint16_t current_process() const = 0;
    virtual void set_current_process(uint16_t psp) = 0;
    virtual FarAddress transfer_area() const = 0;
    virtual void set_transfer_area(FarAddress dta) = 0;
    virtual bool break_checking() const = 0;
    virtual void set_break_checking(bool on) = 0;

    // The 4 bytes before a handler and its first bytes of code; none where
    // the code cannot be seen. patch_code writes one byte of it.
    virtual std::vector<uint8_t> code_around(FarAddress handler, std::size_t length) const = 0;
    virtual void patch_code(FarAddress at, uint8_t value) = 0;

    // The key just pressed is taken from the keyboard and never reaches its
    // buffer.
    virtual void acknowledge_key() = 0;

    virtual ProgramMemory program_memory() const = 0;
    // The vectors the run-time replaced at start (divide error, NMI, Ctrl-C,
    // critical error, coprocessor) go back to the system's.
    virtual void restore_runtime_vectors() = 0;
    // Ends the program keeping paragraphs of memory. Where that succeeds it
    // does not come back, except on a platform where staying resident means
    // going on to host the session: then true. false, with why, when refused.
    virtual bool keep_resident(uint16_t paragraphs, int exit_code, std::string& why) = 0;
    // Closes file handles 0 to 19 of the current process.
    virtual void close_process_files() = 0;
    // Gives back the environment block and the program's memory block.
    virtual void release_program_memory() = 0;

    // Puts a handler in front of the program's end handlers.
    virtual void at_exit(std::function<void()> handler) = 0;

    // Every run of a procedure goes through here, so that a host can hand
    // the screen and keys to it (a hosted session freezes its child). false:
    // the run could not happen now; the request is dropped as if it had
    // expired.
    virtual bool run_procedure(const std::function<void()>& run)
    {
        run();
        return true;
    }
};

} // namespace pingal::resident
