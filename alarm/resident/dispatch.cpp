// The guarded services' handlers and the three safe moments at which a
// waiting request runs: after a timer tick, between a program's questions
// for a key, and inside DOS's idle call.
#include "alarm/resident/manager.h"

#include "alarm/resident/scan_code.h"

namespace pingal::resident {

namespace {

// Sets a busy bit for as long as a service is in progress, however it ends.
class BusyBit {
public:
    BusyBit(uint16_t& flags, uint16_t bit) : flags_(flags), bit_(bit) { flags_ |= bit_; }
    ~BusyBit() { flags_ = uint16_t(flags_ & ~bit_); }
    BusyBit(const BusyBit&) = delete;
    BusyBit& operator=(const BusyBit&) = delete;

private:
    uint16_t& flags_;
    uint16_t bit_;
};

constexpr uint8_t READ_KEY = 0x00;
constexpr uint8_t KEY_WAITING = 0x01;
constexpr uint8_t READ_KEY_ENHANCED = 0x10;
constexpr uint8_t KEY_WAITING_ENHANCED = 0x11;

} // namespace

void Manager::on_timer_tick()
{
    pc::Regs r;
    ints_.raise(vec::TIMER, r);
}

bool Manager::on_key(const pc::KeyEvent& key)
{
    key_scan_ = hardware_scan_code(key.word);
    key_shift_ = key.shift;
    key_consumed_ = false;
    pc::Regs r;
    ints_.raise(vec::KEYBOARD, r);
    return key_consumed_;
}

void Manager::on_keyboard_wait()
{
    pc::Regs r;
    r.set_ah(KEY_WAITING);
    ints_.raise(vec::KEYBOARD_SERVICE, r);
}

void Manager::on_dos_idle()
{
    pc::Regs r;
    ints_.raise(vec::DOS_IDLE, r);
}

// A service re-entered goes straight on; otherwise it runs with its bit set.
void Manager::pass_guarded(int slot, uint16_t bit, pc::Regs& r)
{
    if (busy_ & bit) {
        hooks_.chain_to_previous(slot, r);
        return;
    }
    BusyBit guard(busy_, bit);
    hooks_.chain_to_previous(slot, r);
}

// The first safe moment: the tick chain has run. A tick that comes while an
// earlier one is still in the chain only counts the request down; it is
// passed on all the same, so the clock does not lose it.
void Manager::timer_handler(pc::Regs& r)
{
    constexpr int slot = 2;
    if (request_count_ == 0) {
        hooks_.chain_to_previous(slot, r);
        return;
    }
    if (busy_ & busy::TIMER) {
        count_down();
        hooks_.chain_to_previous(slot, r);
        return;
    }
    pass_guarded(slot, busy::TIMER, r);
    if (request_count_ == 0)
        return;
    if (busy_flags() != 0) {
        count_down();
        return;
    }
    try_run();
}

void Manager::keyboard_handler(pc::Regs& r)
{
    if (hot_key_test(key_scan_, key_shift_)) {
        key_consumed_ = true;
        platform_.acknowledge_key();
        return;
    }
    pass_guarded(3, busy::KEYBOARD, r);
}

// The second safe moment: a program waiting for a key is asked for nothing
// else, so instead of waiting inside the previous handler the manager asks
// it again and again whether a key is there and runs a request in between.
void Manager::keyboard_service_handler(pc::Regs& r)
{
    constexpr int slot = 7;
    if (r.ax == MODULE_QUERY && modules_.registered()) {
        modules_.answer_query(r);
        return;
    }
    if (busy_ & busy::KEYBOARD_SERVICE) {
        hooks_.chain_to_previous(slot, r);
        return;
    }
    uint8_t fn = r.ah();
    bool enhanced_read = fn == READ_KEY_ENHANCED && enhanced_keyboard_;
    if (fn != READ_KEY && !enhanced_read) {
        pass_guarded(slot, busy::KEYBOARD_SERVICE, r);
        try_run();
        return;
    }
    for (;;) {
        pc::Regs ask = r;
        ask.set_ah(enhanced_read ? KEY_WAITING_ENHANCED : KEY_WAITING);
        pass_guarded(slot, busy::KEYBOARD_SERVICE, ask);
        if (!ask.zf)
            break;
        try_run();
    }
    pass_guarded(slot, busy::KEYBOARD_SERVICE, r);
    try_run();
}

// The third safe moment: DOS waits for console input and says so. Inside
// that call DOS may be used, so the request runs without further tests.
void Manager::dos_idle_handler(pc::Regs& r)
{
    constexpr int slot = 11;
    if (request_count_ == 0 || (busy_ & busy::DOS_IDLE) || platform_.dos_busy_count() >= 2) {
        pass_guarded(slot, busy::DOS_IDLE, r);
        return;
    }
    pass_guarded(slot, busy::DOS_IDLE, r);
    if (request_count_ != 0)
        run();
}

// A request that finds DOS busy keeps waiting without counting down.
void Manager::try_run()
{
    if (request_count_ == 0 || busy_flags() != 0)
        return;
    if (entry(current_request_).uses_dos &&
        (platform_.dos_busy_count() != 0 || platform_.critical_error_flag()))
        return;
    run();
}

void Manager::run()
{
    uint8_t h = current_request_;
    request_count_ = 0;
    ProcEntry& e = entry(h);
    // The entry stays pending until the run is over, however it ends, so
    // the procedure is never started twice at once.
    struct Done {
        ProcEntry& e;
        ~Done() { e.pending = false; }
    } done{e};
    Procedure proc = e.procedure;
    // A run the platform cannot make now is simply over: the request has
    // gone the way of an expired one.
    bool switch_dos = e.uses_dos && !in_dos_switch_;
    platform_.run_procedure([&] {
        if (switch_dos)
            run_with_dos_switch(proc);
        else
            call_procedure(proc);
    });
}

// The abort context: a procedure that ends the program (a run-time error)
// is abandoned here when its end handler could unload the resident program;
// otherwise the end goes on.
void Manager::call_procedure(const Procedure& proc)
{
    try {
        proc();
    } catch (...) {
        if (!end_handler(true))
            throw;
    }
}

} // namespace pingal::resident
