// What PINGAL's two resident procedures work with: its state, the console
// they draw on, the manager that runs them, and the memory the shared
// block's mirror lies in.
#pragma once

#include "alarm/manager_api.h"
#include "alarm/pingal_state.h"
#include "console/console.h"
#include "console/field_entry.h"

namespace pingal {

struct ProcedureContext {
    PingalState& state;
    console::Console& con;
    console::FieldEntry& fields;
    ResidentManager& manager;
    FarMemory& far;
};

// Sets a flag for the lifetime of a procedure, whichever way it ends.
class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
};

// The box's fixed place fits a text screen of at least 80 columns and 25
// rows, whatever the terminal's size beyond that.
bool box_fits(const console::Console& con);

// The interrupted program's directory is kept in saved_dir and PINGAL's
// home entered; false when the home cannot be entered.
bool enter_home_dir(PingalState& s);
void leave_home_dir(const PingalState& s);

// Saves the table to ALARM.DAT when the home directory could be entered:
// never to an ALARM.DAT of the interrupted program's directory.
void save_table(PingalState& s, bool in_home);

} // namespace pingal
