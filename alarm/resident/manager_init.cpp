// The manager's start-up, in its fixed order: the module header cleared,
// the SideKick test, empty procedure and hot-key tables, the platform's
// facts (DOS version, the keyboard's enhanced functions, the handlers in
// place), the guarded services hooked, the end handler put in place.
#include "alarm/resident/manager.h"

#include "alarm/resident/sidekick.h"

namespace pingal::resident {

namespace {

constexpr uint8_t STORE_KEY = 0x05;
constexpr uint8_t KEY_WAITING_ENHANCED = 0x11;
constexpr uint8_t READ_KEY_ENHANCED = 0x10;
constexpr uint16_t TEST_KEY = 0xFFFF;

} // namespace

// Before manager_init, so that its end handler runs after the manager's.
void Manager::hook_table_init()
{
    hooks_.clear();
    std::weak_ptr<int> alive = alive_;
    platform_.at_exit([this, alive] {
        if (!alive.expired())
            hooks_.unhook_all();
    });
}

std::optional<StartFailure> Manager::manager_init()
{
    std::weak_ptr<int> alive = alive_;
    modules_.clear();
    manager_installed_ = false;
    sidekick_test();
    clear_procedures();
    platform_start();
    if (dos_version_ < FIRST_DOS_VERSION)
        return StartFailure{"Unsupported version of DOS", 1};
    if (!hook_services())
        return StartFailure{"Unable to install TSR manager", 1};
    manager_installed_ = true;
    end_handler_in_place_ = true;
    platform_.at_exit([this, alive] {
        if (!alive.expired())
            end_handler(false);
    });
    return std::nullopt;
}

// SideKick's timer handler holds a conditional jump that this manager's
// handlers cannot live with; where it can be made a plain jump, it is.
void Manager::sidekick_test()
{
    FarAddress handler = ints_.vector(vec::TIMER);
    auto image = platform_.code_around(handler, SIDEKICK_CODE_SPAN);
    SidekickScan scan = scan_sidekick(image);
    for (std::size_t at : scan.patches)
        platform_.patch_code(handler.plus(uint16_t(at)), JUMP_SHORT);
    sidekick_found_ = scan.found();
}

void Manager::clear_procedures()
{
    procs_.fill(ProcEntry{});
    hot_key_.fill(0);
    hot_shift_.fill(0);
}

void Manager::platform_start()
{
    in_dos_switch_ = false;
    own_transfer_area_ = platform_.transfer_area();
    own_process_ = platform_.current_process();

    // A key the plain functions could never return answers the enhanced
    // test only where those functions exist.
    pc::Regs r;
    r.set_ah(STORE_KEY);
    r.cx = TEST_KEY;
    ints_.raise(vec::KEYBOARD_SERVICE, r);
    pc::Regs ask;
    ask.set_ah(KEY_WAITING_ENHANCED);
    ask.zf = true;
    ints_.raise(vec::KEYBOARD_SERVICE, ask);
    enhanced_keyboard_ = false;
    if (!ask.zf && ask.ax == TEST_KEY) {
        pc::Regs take;
        take.set_ah(READ_KEY_ENHANCED);
        ints_.raise(vec::KEYBOARD_SERVICE, take);
        enhanced_keyboard_ = true;
    }

    own_nmi_ = ints_.vector(vec::NMI);
    own_coprocessor_ = ints_.vector(vec::COPROCESSOR);
    dos_version_ = platform_.dos_version();
}

bool Manager::hook_guarded(int slot, uint8_t interrupt, uint16_t bit)
{
    return hooks_.hook_vector([this, slot, bit](pc::Regs& r) { pass_guarded(slot, bit, r); },
                              slot, interrupt);
}

bool Manager::hook_services()
{
    bool ok = hook_guarded(1, vec::PRINT_SCREEN, busy::PRINT_SCREEN) &&
              hooks_.hook_vector([this](pc::Regs& r) { timer_handler(r); }, 2, vec::TIMER) &&
              hooks_.hook_vector([this](pc::Regs& r) { keyboard_handler(r); }, 3, vec::KEYBOARD) &&
              hook_guarded(5, vec::DISK, busy::DISK) &&
              hooks_.hook_vector([this](pc::Regs& r) { keyboard_service_handler(r); }, 7,
                                 vec::KEYBOARD_SERVICE) &&
              hook_guarded(9, vec::ABSOLUTE_READ, busy::ABSOLUTE_READ) &&
              hook_guarded(10, vec::ABSOLUTE_WRITE, busy::ABSOLUTE_WRITE) &&
              hooks_.hook_vector([this](pc::Regs& r) { dos_idle_handler(r); }, 11, vec::DOS_IDLE);
    if (ok && dos_version_ >= GUARD_ALL_VERSION)
        ok = hook_guarded(4, vec::VIDEO, busy::VIDEO) && hook_guarded(6, vec::SERIAL, busy::SERIAL) &&
             hook_guarded(8, vec::PRINTER, busy::PRINTER);
    return ok;
}

} // namespace pingal::resident
