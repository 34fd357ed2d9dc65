// A platform for the manager where there is no DOS underneath: DOS is never
// busy and never meets a critical error, the switched context is only kept
// as values, no other program's code can be seen, memory is plentiful, and
// what a host must really do (stay resident, leave, run a procedure over its
// screen, tell which services are busy) is given as callbacks.
#pragma once

#include "alarm/resident/resident_platform.h"

namespace pingal::resident {

struct PlainPlatformHooks {
    // Guarded services the host has in progress (busy_flags bits).
    std::function<uint16_t()> busy_services;
    // The DOS busy count while the host is inside an idle call, else 0.
    std::function<uint8_t()> dos_busy_count;
    // Staying resident: the host starts its hosting; false with why when it
    // cannot.
    std::function<bool(int exit_code, std::string& why)> keep_resident;
    // Leaving: the host stops its hooks and releases what it shared.
    std::function<void()> release;
    std::function<bool(const std::function<void()>&)> run_procedure;
    std::function<void(std::function<void()>)> at_exit;
};

class PlainPlatform : public ResidentPlatform {
public:
    // A version that guards only the services every version guards.
    static constexpr uint16_t DOS_VERSION = 0x0500;

    PlainPlatform(uint16_t psp, FarAddress header_at, PlainPlatformHooks hooks = {});

    uint16_t code_segment() const override { return psp_; }
    FarAddress module_header_address() const override { return header_at_; }
    uint16_t dos_version() const override { return DOS_VERSION; }
    uint8_t dos_busy_count() const override;
    bool critical_error_flag() const override { return false; }
    uint16_t busy_services() const override;
    uint16_t current_process() const override { return process_; }
    void set_current_process(uint16_t psp) override { process_ = psp; }
    FarAddress transfer_area() const override { return dta_; }
    void set_transfer_area(FarAddress dta) override { dta_ = dta; }
    bool break_checking() const override { return break_checking_; }
    void set_break_checking(bool on) override { break_checking_ = on; }
    std::vector<uint8_t> code_around(FarAddress, std::size_t) const override { return {}; }
    void patch_code(FarAddress, uint8_t) override {}
    void acknowledge_key() override {}
    ProgramMemory program_memory() const override;
    void restore_runtime_vectors() override {}
    bool keep_resident(uint16_t paragraphs, int exit_code, std::string& why) override;
    void close_process_files() override {}
    void release_program_memory() override;
    void at_exit(std::function<void()> handler) override;
    bool run_procedure(const std::function<void()>& run) override;

    // Runs the end handlers given to at_exit, newest first, when no host
    // callback took them.
    void run_exit_chain();

private:
    uint16_t psp_;
    FarAddress header_at_;
    PlainPlatformHooks hooks_;
    uint16_t process_;
    FarAddress dta_;
    bool break_checking_ = false;
    std::vector<std::function<void()>> exit_chain_;
};

} // namespace pingal::resident
