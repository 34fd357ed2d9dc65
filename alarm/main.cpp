// PINGAL: the day's alarms, kept by a resident program that pops up over
// whatever runs in the terminal. It installs, then hosts the user's shell
// (or the command after "--") until that ends.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>
#include <string>
#include <system_error>
#include <unistd.h>

#include "alarm/linux_platform.h"
#include "alarm/startup.h"
#include "console/console.h"
#include "platform/resident/start_text.h"
#include "console/field_entry.h"
#include "platform/host/program.h"
#include "platform/host/terminal.h"
#include "platform/runtime.h"

namespace {

using namespace pingal;
using namespace pingal::linux_host;

constexpr const char* HELP =
    "Usage: pingal [HOUR|HALF] [PITCH] [-- COMMAND [ARGS...]]\n"
    "Keeps up to 20 alarms for the current day while your shell (or COMMAND)\n"
    "runs under it. Press Alt-B to see the day's alarms or to set a new one;\n"
    "when an alarm is due, a box with its event pops up over the screen.\n"
    "The alarms are kept in ALARM.DAT in the directory PINGAL was started\n"
    "from, with the employee initials of the scheduler's Q-V-RATE.DAT;\n"
    "PINGAL.DAT tells other programs where to find the table.\n"
    "\n"
    "  HOUR       chime every hour\n"
    "  HALF       chime every hour and half hour\n"
    "  PITCH      the beep's pitch in hertz (3000 unless given)\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Enter X as a new alarm time to unload PINGAL; the session goes on.\n"
    "Exit status: the status of the hosted command, or 1 when PINGAL could\n"
    "not be installed.\n";

void write_to(std::FILE* f, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), f);
    std::fflush(f);
}

// Start-up's words go straight to the terminal, which is still the
// user's: the usage text stays on the screen above the session.
class TerminalOutput : public StartupOutput {
public:
    explicit TerminalOutput(ResidentHost& hosting) : hosting_(hosting) {}
    void line(std::string_view text) override { write_to(stdout, std::string(text) + "\n"); }
    void usage(const std::vector<UsageLine>& lines) override
    {
        std::vector<pc::resident::StartLine> shown;
        for (const UsageLine& l : lines)
            shown.push_back({l.text, l.high});
        std::string bytes = pc::resident::start_text_bytes(shown);
        write_to(stdout, bytes);
        hosting_.set_shown_before(std::move(bytes));
    }
    void error(std::string_view text) override
    {
        write_to(stderr, "pingal: " + std::string(text) + "\n");
    }

private:
    ResidentHost& hosting_;
};

pc::AdapterConfig adapter_for(bool colour)
{
    pc::AdapterConfig a;
    if (!colour)
        a.kind = pc::Adapter::MDA;
    a.mono = !colour;
    return a;
}

// The end handlers all run, even when one fails; the first failure counts.
void run_exit_chain(pc::Machine& m, int& code, std::string& report)
{
    for (;;) {
        try {
            m.run_exit_chain();
            return;
        } catch (const pc::RuntimeError& e) {
            if (report.empty()) {
                code = e.code();
                report = pc::runtime_error_text(e.code(), e.where()) + "\r\n";
            }
        } catch (const std::exception&) {
        }
    }
}

int run_pingal(std::span<char*> args)
{
    pc::TerminalOptions topts = pc::terminal_options_from_environment();
    Layout layout = Layout::of(long(getpid()));
    remove_stale_segments();
    SegmentMemory mem(parse_hosts(std::getenv(HOSTS_VARIABLE)));
    try {
        mem.create(layout.program_segment, PROGRAM_SEGMENT_SIZE);
        mem.create(layout.block_segment, BLOCK_SIZE);
    } catch (const std::system_error& e) {
        write_to(stderr, std::string("pingal: cannot share memory: ") + e.what() + "\n");
        return 1;
    }

    auto clock = pc::make_system_clock();
    SessionHost host(topts.colour);
    pc::Machine m(host, *clock, adapter_for(topts.colour));
    PingalState state;
    ResidentHost hosting(m, host, mem, state, layout,
                         {hosted_command(args), topts.colour, topts.utf8});
    resident::InterruptTable ints;
    install_bios(ints, mem);
    resident::PlainPlatform platform(layout.program_segment, layout.header(), hosting.hooks());

    int code = 0;
    std::string report;
    std::string error;
    {
        console::Console con(m);
        console::FieldEntry fields(con);
        resident::Manager manager(ints, mem, platform);
        hosting.set_manager(manager);
        ProcedureContext ctx{state, con, fields, manager, mem};
        TerminalOutput out(hosting);
        try {
            StartupResult r = start_pingal(manager, ctx, command_tail(args), layout.block(), out);
            code = r.resident ? hosting.child_exit_code() : r.exit_code;
        } catch (const pc::RuntimeError& e) {
            code = e.code();
            report = pc::runtime_error_text(e.code(), e.where()) + "\r\n";
        } catch (const std::exception& e) {
            code = 1;
            error = std::string("pingal: ") + e.what() + "\n";
        }
        run_exit_chain(m, code, report);
    }
    write_to(stdout, report);
    write_to(stderr, error);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    std::span<char*> args(argv + (argc > 0 ? 1 : 0), std::size_t(argc > 1 ? argc - 1 : 0));
    pc::ProgramInfo info{"pingal", HELP, false};
    std::string answer;
    if (auto code = pc::answer_help_or_version(args, info, answer)) {
        write_to(stdout, answer);
        return *code;
    }
    return run_pingal(args);
}
