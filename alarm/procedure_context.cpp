// Helpers both resident procedures share: the screen test, and the trip to
// PINGAL's home directory to save the table.
#include "alarm/procedure_context.h"

#include "platform/dos.h"

namespace pingal {

bool box_fits(const console::Console& con)
{
    const console::ScreenState& st = con.state();
    return st.text_mode_ok && st.screen_columns >= 80 && st.last_row >= 24;
}

bool enter_home_dir(PingalState& s)
{
    s.saved_dir = pc::dos::current_dir();
    return pc::dos::change_dir(s.home_dir);
}

void leave_home_dir(const PingalState& s)
{
    pc::dos::change_dir(s.saved_dir);
}

void save_table(PingalState& s, bool in_home)
{
    if (in_home)
        save_alarm_file(s.table(), s.today_stamp);
}

} // namespace pingal
