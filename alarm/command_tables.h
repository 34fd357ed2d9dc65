// Where a --list, --add or --remove works: the table of the user's resident
// PINGAL that PINGAL.DAT of the current directory leads to, found as any
// other program finds it; otherwise ALARM.DAT of the current directory,
// created with today's stamp when missing.
#pragma once

#include "alarm/alarm_cli.h"

namespace pingal {

CommandOutcome run_on_todays_table(const AlarmCommand& c, bool utf8);

} // namespace pingal
