// The resident-program manager: procedures that run later, at a safe moment,
// when a hot key or a background routine requests them; the guarded services
// whose handlers keep track of what is in progress; the three dispatch points
// (after a timer tick, while a program waits for a key, while DOS is idle);
// the run, with the program's DOS context switched in; the hook table and the
// module chain on which installation and unloading rest.
//
// Events reach it as interrupts through the vector table, so a program that
// hooked a vector after this one sees them first; the on_* methods raise
// them for the platform binding.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "alarm/manager_api.h"
#include "alarm/resident/hook_table.h"
#include "alarm/resident/interrupt_table.h"
#include "alarm/resident/module_chain.h"
#include "alarm/resident/resident_platform.h"
#include "platform/host/key_decoder.h"

namespace pingal::resident {

constexpr int PROC_ENTRIES = 8;
constexpr int HOT_KEY_SCANS = 134;
constexpr uint8_t HOT_KEY_LAST_SCAN = 0x53; // keys above never fire
constexpr uint16_t HOT_KEY_TICKS = 36;
constexpr uint16_t FIRST_DOS_VERSION = 0x0200;
constexpr uint16_t GUARD_ALL_VERSION = 0x4000;

// busy_flags: one bit per guarded service in progress.
namespace busy {
constexpr uint16_t PRINT_SCREEN = 0x0001;
constexpr uint16_t TIMER = 0x0002;
constexpr uint16_t KEYBOARD = 0x0004;
constexpr uint16_t VIDEO = 0x0008;
constexpr uint16_t DISK = 0x0010;
constexpr uint16_t SERIAL = 0x0020;
constexpr uint16_t KEYBOARD_SERVICE = 0x0040;
constexpr uint16_t PRINTER = 0x0080;
constexpr uint16_t ABSOLUTE_READ = 0x0100;
constexpr uint16_t ABSOLUTE_WRITE = 0x0200;
constexpr uint16_t DOS_IDLE = 0x0400;
constexpr uint16_t DOS_SWITCH = 0x0800;
} // namespace busy

// The interrupts the manager uses.
namespace vec {
constexpr uint8_t NMI = 0x02;
constexpr uint8_t PRINT_SCREEN = 0x05;
constexpr uint8_t TIMER = 0x08;
constexpr uint8_t KEYBOARD = 0x09;
constexpr uint8_t VIDEO = 0x10;
constexpr uint8_t DISK = 0x13;
constexpr uint8_t SERIAL = 0x14;
constexpr uint8_t KEYBOARD_SERVICE = 0x16;
constexpr uint8_t PRINTER = 0x17;
constexpr uint8_t CTRL_BREAK = 0x1B;
constexpr uint8_t USER_TICK = 0x1C;
constexpr uint8_t CTRL_C = 0x23;
constexpr uint8_t CRITICAL_ERROR = 0x24;
constexpr uint8_t ABSOLUTE_READ = 0x25;
constexpr uint8_t ABSOLUTE_WRITE = 0x26;
constexpr uint8_t DOS_IDLE = 0x28;
constexpr uint8_t COPROCESSOR = 0x75;
} // namespace vec

// Why the program cannot start; written on standard output, then the
// program ends with exit_code.
struct StartFailure {
    std::string message;
    int exit_code = 1;
};

struct ProcEntry {
    Procedure procedure; // empty: the entry is free
    bool pending = false; // requested or running
    bool uses_dos = true;
};

class Manager : public ResidentManager {
public:
    Manager(InterruptTable& ints, FarBytes& far, ResidentPlatform& platform);
    ~Manager() override;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Start-up, in this order: the hook table's (all slots free, its end
    // handler in place), then the manager's. A failed manager_init may have
    // hooked some services already; the end handlers put them back.
    void hook_table_init();
    std::optional<StartFailure> manager_init();

    // Procedures, hot keys and requests.
    bool register_proc(uint8_t& handle, Procedure proc) override;
    bool define_hot_key(uint16_t key_word, Procedure proc, bool uses_dos) override;
    void request_proc(uint8_t handle, uint16_t ticks) override;
    void enable_requests() { requests_enabled_ = true; }
    void disable_requests() { requests_enabled_ = false; }

    // Lifetime.
    void register_module(std::string_view id, std::optional<FarAddress> entry = std::nullopt)
    {
        modules_.register_module(id, entry);
    }
    void unregister_module() { modules_.unregister_module(); }
    std::optional<FarAddress> find_module(std::string_view id) const
    {
        return modules_.find_module(id);
    }
    bool module_installed(std::string_view id) const { return modules_.module_installed(id); }
    uint16_t resident_size() const;
    bool go_resident(uint16_t paragraphs, int exit_code);
    const std::string& resident_refusal() const { return resident_refusal_; }
    bool unload_program() override;
    // The end of the program, for whatever reason: out of the chain, no more
    // requests; then the hook table's, which puts every vector back.
    void program_end();

    HookTable& hooks() { return hooks_; }
    const HookTable& hooks() const { return hooks_; }
    ModuleChain& modules() { return modules_; }

    // Events from the platform binding, raised through the vectors.
    void on_timer_tick();
    // true when the key was a hot key and is not to be passed on.
    bool on_key(const pc::KeyEvent& key);
    // The program asks whether a key is waiting (it is idle for input).
    void on_keyboard_wait();
    void on_dos_idle();

    // State, for the binding and tests.
    uint16_t busy_flags() const { return busy_ | platform_.busy_services(); }
    uint16_t request_count() const { return request_count_; }
    uint8_t current_request() const { return current_request_; }
    bool requests_enabled() const { return requests_enabled_; }
    bool pending(uint8_t handle) const;
    bool in_dos_switch() const { return in_dos_switch_; }
    bool enhanced_keyboard() const { return enhanced_keyboard_; }
    bool manager_installed() const { return manager_installed_; }
    bool sidekick_found() const { return sidekick_found_; }
    bool going_resident() const { return going_resident_; }
    bool unloaded() const { return unloaded_; }
    uint16_t dos_version() const { return dos_version_; }
    bool critical_error() const { return critical_error_; }
    uint8_t critical_error_code() const { return critical_error_code_; }
    uint8_t hot_key(uint8_t scan) const { return hot_key_[scan]; }
    uint8_t hot_key_shift(uint8_t scan) const { return hot_shift_[scan]; }

    // Far addresses of the manager's small fixed handlers.
    FarAddress return_stub() const { return {STUB_RETURN, code_segment_}; }
    FarAddress critical_error_handler() const { return {STUB_CRITICAL, code_segment_}; }

private:
    static constexpr uint16_t STUB_RETURN = 0x0010;
    static constexpr uint16_t STUB_CRITICAL = 0x0020;

    // manager_init's steps.
    void sidekick_test();
    void clear_procedures();
    void platform_start();
    bool hook_services();
    bool hook_guarded(int slot, uint8_t interrupt, uint16_t bit);

    // Requests and dispatch.
    bool hot_key_test(uint8_t scan, uint8_t shift);
    void count_down();
    void try_run();
    void run();
    void run_with_dos_switch(const Procedure& proc);
    void call_procedure(const Procedure& proc);
    bool end_handler(bool in_run);
    ProcEntry& entry(uint8_t handle) { return procs_[std::size_t(handle - 1)]; }

    // The guarded services' handlers.
    void pass_guarded(int slot, uint16_t bit, pc::Regs& r);
    void timer_handler(pc::Regs& r);
    void keyboard_handler(pc::Regs& r);
    void keyboard_service_handler(pc::Regs& r);
    void dos_idle_handler(pc::Regs& r);
    void critical_error_answer(pc::Regs& r);

    InterruptTable& ints_;
    ResidentPlatform& platform_;
    uint16_t code_segment_;
    HookTable hooks_;
    ModuleChain modules_;

    std::array<ProcEntry, PROC_ENTRIES> procs_{};
    std::array<uint8_t, HOT_KEY_SCANS + 1> hot_key_{};
    std::array<uint8_t, HOT_KEY_SCANS + 1> hot_shift_{};

    uint16_t request_count_ = 0;
    uint8_t current_request_ = 0;
    bool requests_enabled_ = false;
    uint16_t busy_ = 0;
    bool in_dos_switch_ = false;
    bool enhanced_keyboard_ = false;
    bool critical_error_ = false;
    uint8_t critical_error_code_ = 0;
    uint16_t dos_version_ = 0;
    uint16_t own_process_ = 0;
    FarAddress own_transfer_area_;
    FarAddress own_nmi_;
    FarAddress own_coprocessor_;

    bool manager_installed_ = false;
    bool sidekick_found_ = false;
    bool going_resident_ = false;
    bool unloaded_ = false;
    bool end_handler_in_place_ = false;
    std::string resident_refusal_;

    // The key the keyboard interrupt is handling, and whether it was a hot key.
    uint8_t key_scan_ = 0;
    uint8_t key_shift_ = 0;
    bool key_consumed_ = false;

    // End handlers given to the platform outlive nothing: they check this.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace pingal::resident
