// PINGAL's start-up: the chime word and pitch of the command line, the usage
// text, the settings and today's alarms, the tick routine, the alarm
// procedure and the Alt-B pop-up installed with the resident-program
// manager, the shared block's address in PINGAL.DAT, and staying resident.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "alarm/procedure_context.h"
#include "alarm/resident/manager.h"

namespace pingal {

constexpr const char* MODULE_ID = "PINGAL";
constexpr int TICK_HOOK_SLOT = 15;
constexpr uint8_t USER_TICK = 0x1C;
// Heap the resident program keeps beyond what is in use: 2000 bytes.
constexpr uint16_t EXTRA_PARAGRAPHS = 125;
constexpr std::size_t CHIME_WORD_MAX = 40;

// The words before a "--" (which starts the command to host), joined by
// blanks as a command tail.
std::string command_tail(std::span<char* const> args);
// The words after the first "--"; empty when there is none.
std::vector<std::string> hosted_command(std::span<char* const> args);

// Words of a command tail: runs of characters above the blank.
std::vector<std::string> tail_words(std::string_view tail);
// HOUR or HALF as the first word (any case), a pitch of two characters or
// more as the second.
void apply_command_line(PingalState& s, std::string_view tail);

struct UsageLine {
    std::string text;
    bool high = false; // shown in high intensity
    friend bool operator==(const UsageLine&, const UsageLine&) = default;
};
// The text shown on a cleared screen when PINGAL installs.
std::vector<UsageLine> usage_text();

// Where start-up's words go.
class StartupOutput {
public:
    virtual ~StartupOutput() = default;
    // A line on standard output.
    virtual void line(std::string_view text) = 0;
    // The usage text, on a cleared screen.
    virtual void usage(const std::vector<UsageLine>& lines) = 0;
    // Why the program could not stay resident, on standard error.
    virtual void error(std::string_view text) = 0;
};

struct StartupResult {
    int exit_code = 0;
    bool resident = false; // the program stayed resident (and, where that
                           // means hosting a session, the session is over)
    friend bool operator==(const StartupResult&, const StartupResult&) = default;
};

// Runs the whole start-up on a manager whose platform the caller built;
// ctx.manager must be that manager. block_at is where the platform keeps
// the shared block. A file that cannot be read or written ends it with a
// run-time error (pc::RuntimeError); the caller runs the end handlers in
// every case.
StartupResult start_pingal(resident::Manager& manager, ProcedureContext& ctx,
                           std::string_view tail, resident::FarAddress block_at,
                           StartupOutput& out);

} // namespace pingal
