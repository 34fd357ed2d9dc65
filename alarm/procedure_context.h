// What PINGAL's two resident procedures work with: its state, the console
// they draw on, the manager that runs them, the memory the shared block's
// mirror lies in, the shared block itself, and who else hears an alarm.
#pragma once

#include <functional>

#include "alarm/alarm_notifier.h"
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
    // None: the table lives in the state alone (nothing is shared).
    BlockLink* link = nullptr;
    AlarmNotifier* notifier = nullptr;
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

// The table as the shared block holds it now.
void refresh_table(ProcedureContext& ctx);
// Makes edit on the table as the block holds it now and leaves the result
// there, so that a change another program made in the block stays.
void change_table(ProcedureContext& ctx, const std::function<void(AlarmRecord&)>& edit);
// Puts the whole block as the state holds it into the shared block (at
// start-up, before any other program can know of it).
void publish_table(ProcedureContext& ctx);

enum class SaveResult {
    Saved,
    NotOpened, // ALARM.DAT missing or not openable: nothing written, as ever
    Failed,    // opened, but the write failed: the table stays in memory
};
// Saves the table to ALARM.DAT when the home directory could be entered:
// never to an ALARM.DAT of the interrupted program's directory. A failed
// write does not end the resident program: the table stays as it is.
SaveResult save_table(ProcedureContext& ctx, bool in_home);

// Called on every tick: a change another program made in the block since
// PINGAL last put the table there is saved to ALARM.DAT, as a change made
// in the block stays and is saved. Nothing while a procedure runs.
void watch_block(ProcedureContext& ctx);

} // namespace pingal
