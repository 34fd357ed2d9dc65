// What reaches the user beyond the box when an alarm rings: a desktop
// notification through the terminal and a command of the user's own. The
// platform does both; tests record what was asked.
#pragma once

#include <vector>

#include "alarm/alarm_table.h"

namespace pingal {

class AlarmNotifier {
public:
    virtual ~AlarmNotifier() = default;
    // One alarm of the box rings (never for a pure chime).
    virtual void alarm_rang(const Alarm& alarm) = 0;
};

class RecordingNotifier : public AlarmNotifier {
public:
    void alarm_rang(const Alarm& alarm) override { rang.push_back(alarm); }
    std::vector<Alarm> rang;
};

} // namespace pingal
