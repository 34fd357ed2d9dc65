// Running a procedure that uses DOS: the program's own process, transfer
// area, Ctrl-Break state and error handlers are switched in for the run and
// the interrupted program's put back afterwards, also when the procedure is
// abandoned. A critical error during the run fails the DOS call instead of
// asking the user.
#include "alarm/resident/manager.h"

#include <array>

namespace pingal::resident {

namespace {

constexpr uint8_t ANSWER_IGNORE = 0;
constexpr uint8_t ANSWER_FAIL = 3;
constexpr uint16_t DOS_3 = 0x0300;

struct SavedVector {
    uint8_t n;
    FarAddress handler;
};

} // namespace

void Manager::critical_error_answer(pc::Regs& r)
{
    critical_error_ = true;
    critical_error_code_ = uint8_t(r.di & 0xFF);
    r.set_al(dos_version_ >= DOS_3 ? ANSWER_FAIL : ANSWER_IGNORE);
}

void Manager::run_with_dos_switch(const Procedure& proc)
{
    busy_ |= busy::DOS_SWITCH;
    in_dos_switch_ = true;

    bool break_state = platform_.break_checking();
    platform_.set_break_checking(false);

    std::array<SavedVector, 5> saved = {{
        {vec::CTRL_BREAK, {}},
        {vec::CTRL_C, {}},
        {vec::CRITICAL_ERROR, {}},
        {vec::NMI, {}},
        {vec::COPROCESSOR, {}},
    }};
    for (auto& v : saved)
        v.handler = ints_.vector(v.n);
    ints_.set_vector(vec::CTRL_BREAK, return_stub());
    ints_.set_vector(vec::CTRL_C, return_stub());
    ints_.set_vector(vec::CRITICAL_ERROR, critical_error_handler());
    ints_.set_vector(vec::NMI, own_nmi_);
    ints_.set_vector(vec::COPROCESSOR, own_coprocessor_);

    FarAddress their_dta = platform_.transfer_area();
    platform_.set_transfer_area(own_transfer_area_);
    uint16_t their_process = platform_.current_process();
    platform_.set_current_process(own_process_);

    // Put back in the reverse order, whichever way the procedure ends.
    struct Restore {
        Manager& m;
        std::array<SavedVector, 5>& saved;
        bool break_state;
        FarAddress dta;
        uint16_t process;
        ~Restore()
        {
            m.busy_ |= busy::DOS_SWITCH;
            m.platform_.set_current_process(process);
            m.platform_.set_transfer_area(dta);
            for (const auto& v : saved)
                m.ints_.set_vector(v.n, v.handler);
            m.platform_.set_break_checking(break_state);
            m.critical_error_ = false;
            m.critical_error_code_ = 0;
            m.in_dos_switch_ = false;
            m.busy_ = uint16_t(m.busy_ & ~busy::DOS_SWITCH);
        }
    } restore{*this, saved, break_state, their_dta, their_process};

    busy_ = uint16_t(busy_ & ~busy::DOS_SWITCH);
    call_procedure(proc);
}

} // namespace pingal::resident
