// PINGAL: the day's alarms, kept by a resident program that pops up over
// whatever runs in the terminal. It installs, then hosts the user's shell
// (or the command after "--") until that ends. Its other commands list,
// add and remove the day's alarms from a script.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>
#include <string>
#include <system_error>
#include <unistd.h>

#include "alarm/alarm_cli.h"
#include "alarm/command_tables.h"
#include "alarm/linux_platform.h"
#include "alarm/startup.h"
#include "console/console.h"
#include "platform/resident/notify_command.h"
#include "platform/resident/start_text.h"
#include "console/field_entry.h"
#include "platform/host/program.h"
#include "platform/host/terminal.h"
#include "platform/runtime.h"

namespace {

using namespace pingal;
using namespace pingal::linux_host;

// Given to answer_help_or_version in main through ProgramInfo; whatever text that call puts in
// answer is written to stdout, and the program exits with the code it returns.
constexpr const char* HELP =
    "Usage: pingal [--notify CMD] [HOUR|HALF] [PITCH] [-- COMMAND [ARGS...]]\n"
    "       pingal --list [--json]\n"
    "       pingal --add TIME EVENT [--tag TAG]\n"
    "       pingal --remove LETTER\n"
    "Keeps up to 20 alarms for the current day while your shell (or COMMAND)\n"
    "runs under it. Press Alt-B to see the day's alarms or to set a new one;\n"
    "when an alarm is due, a box with its event pops up over the screen.\n"
    "The alarms are kept in ALARM.DAT in the directory PINGAL was started\n"
    "from, with the employee initials of the scheduler's Q-V-RATE.DAT;\n"
    "PINGAL.DAT tells other programs where to find the table.\n"
    "\n"
    "  HOUR          chime every hour\n"
    "  HALF          chime every hour and half hour\n"
    "  PITCH         the beep's pitch in hertz (3000 unless given)\n"
    "  --notify CMD  run CMD (no shell) when an alarm rings, with PINGAL_TIME,\n"
    "                PINGAL_EVENT and PINGAL_TAG set; PINGAL_NOTIFY does the same\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Without a box, on the alarms of the current directory: those of the PINGAL\n"
    "running there (they ring without a restart), else those of ALARM.DAT.\n"
    "  --list        today's alarms as Alt-B lists them; --json for JSON\n"
    "  --add TIME EVENT [--tag TAG]\n"
    "                a new alarm, by the box's rules: 9:30, 2:15pm, 1430\n"
    "                (1:00 to 6:59 without a mark are afternoon times); past\n"
    "                times are refused; TAG is an employee's number or initials\n"
    "  --remove LETTER  the alarm with that letter in the list\n"
    "\n"
    "When an alarm rings, a desktop notification also goes to the terminal\n"
    "(OSC 777 and OSC 9; inside tmux set allow-passthrough on). PINGAL_OSC=777,\n"
    "9 or none picks the forms.\n"
    "\n"
    "Examples:\n"
    "  pingal --add 2:30pm 'Call the dentist'\n"
    "  pingal --list --json\n"
    "  0 8 * * 1-5 cd ~/quillon && pingal --add 9:00 'Stand-up'   (a cron line)\n"
    "\n"
    "Enter X as a new alarm time to unload PINGAL; the session goes on.\n"
    "Exit status: installed, the status of the hosted command; 1 when PINGAL\n"
    "could not be installed or a command was refused (one line says why);\n"
    "2 for wrong words or when standard input or output is not a terminal.\n";

// Writes the whole text and flushes at once, so each message reaches the terminal before anything
// written later on the other stream or by the session; an empty text writes nothing.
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
    // Each line gets its own newline; the text itself goes out unchanged.
    void line(std::string_view text) override { write_to(stdout, std::string(text) + "\n"); }
    void usage(const std::vector<UsageLine>& lines) override
    {
        std::vector<pc::resident::StartLine> shown;
        for (const UsageLine& l : lines)
            shown.push_back({l.text, l.high});
        // The usage lines, with their high flags, become one byte string. That same string is
        // written now and handed to the host, so the host knows what already stands on the screen
        // above the session.
        std::string bytes = pc::resident::start_text_bytes(shown);
        write_to(stdout, bytes);
        hosting_.set_shown_before(std::move(bytes));
    }
    void error(std::string_view text) override
    {
        // Errors go to stderr with the program's prefix, apart from the usage text on stdout.
        write_to(stderr, "pingal: " + std::string(text) + "\n");
    }

private:
    // A reference, so the ResidentHost must outlive this output; in run_pingal the host is made
    // before the output and outlives it.
    ResidentHost& hosting_;
};

// Without colour the machine is set up as an MDA with mono on; with colour the AdapterConfig
// defaults are kept.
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
    // The chain is called again after each throw; only a normal return from
    // Machine::run_exit_chain ends the loop.
    for (;;) {
        // Exceptions other than pc::RuntimeError are dropped without touching code or report.
        try {
            m.run_exit_chain();
            return;
        } catch (const pc::RuntimeError& e) {
            // A report already made, by start-up or by an earlier handler, keeps its exit code;
            // later failures only keep the chain going.
            if (report.empty()) {
                code = e.code();
                report = pc::runtime_error_text(e.code(), e.where()) + "\r\n";
            }
        } catch (const std::exception&) {
        }
    }
}

// Shared memory comes first, then the machine, the hosting and the platform, and last
// start_pingal. The result is the hosted command's exit status when PINGAL went resident,
// otherwise start-up's own code, a runtime error's code, or 1 for any other exception.
int run_pingal(std::span<char*> args, std::optional<std::string> notify_program)
{
    pc::TerminalOptions topts = pc::terminal_options_from_environment();
    // The layout is derived from this process's id, so the segment names differ between PINGAL
    // processes.
    Layout layout = Layout::of(long(getpid()));
    // Segments left behind by earlier processes are cleared before this process makes its own.
    remove_stale_segments();
    SegmentMemory mem(parse_hosts(std::getenv(HOSTS_VARIABLE)));
    // A failure to create either segment ends the run with 1 before the machine or the terminal is
    // touched.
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
    HostingOptions hopts;
    hopts.argv = hosted_command(args);
    hopts.colour = topts.colour;
    hopts.utf8 = topts.utf8;
    hopts.notice_route = pc::resident::notice_route(std::getenv("TERM"), std::getenv("TMUX"));
    hopts.notice_forms = pc::resident::notice_forms(std::getenv("PINGAL_OSC"));
    hopts.notify_program = std::move(notify_program);
    ResidentHost hosting(m, host, mem, state, layout, std::move(hopts));
    // The lambda captures mem and layout by reference; both are declared before link and outlive
    // it.
    SegmentLink link([&mem, &layout] { return mem.own(layout.block_segment); },
                     pc::resident::segment_name(long(getpid()), layout.block_segment));
    resident::InterruptTable ints;
    install_bios(ints, mem);
    // The platform gets the hosting's hooks, which ties the manager built below to the session
    // host.
    resident::PlainPlatform platform(layout.program_segment, layout.header(), hosting.hooks());

    int code = 0;
    std::string report;
    std::string error;
    {
        console::Console con(m);
        console::FieldEntry fields(con);
        resident::Manager manager(ints, mem, platform);
        hosting.set_manager(manager);
        // One context carries the state, console, fields, manager, memory, block link and host to
        // the procedures start-up sets up.
        ProcedureContext ctx{state, con, fields, manager, mem, &link, &hosting};
        TerminalOutput out(hosting);
        try {
            // Both command_tail here and hosted_command above are taken from the same install
            // words.
            StartupResult r = start_pingal(manager, ctx, command_tail(args), layout.block(), out);
            // A resident start takes the hosted child's exit code; a start that did not go
            // resident keeps start-up's own code.
            code = r.resident ? hosting.child_exit_code() : r.exit_code;
        } catch (const pc::RuntimeError& e) {
            // A runtime error's report goes to stdout and ends in CR LF, like a report from the
            // exit chain.
            code = e.code();
            report = pc::runtime_error_text(e.code(), e.where()) + "\r\n";
        } catch (const std::exception& e) {
            code = 1;
            error = std::string("pingal: ") + e.what() + "\n";
        }
        // Runs after a failed start too, with code and report as they stand so far.
        run_exit_chain(m, code, report);
    }
    // An empty report or error writes nothing, so a clean run prints neither.
    write_to(stdout, report);
    write_to(stderr, error);
    return code;
}

// Exit status for wrong words and for a standard input or output that is not a terminal.
constexpr int USAGE = 2;

int usage_error(std::string_view why)
{
    write_to(stderr, "pingal: " + std::string(why) + " (pingal --help shows the usage)\n");
    return USAGE;
}

int run_command(const AlarmCommand& c)
{
    // List, add and remove work on today's table without installing anything; the UTF-8 setting
    // comes from the environment, as it does for the session.
    CommandOutcome o = run_on_todays_table(c, pc::terminal_options_from_environment().utf8);
    write_to(stdout, o.out);
    write_to(stderr, o.err);
    return o.exit_code;
}

// The user's own command for a ringing alarm, found once at installation.
std::optional<std::string> notify_program(const std::optional<std::string>& option,
                                          std::string& error)
{
    const char* env = std::getenv("PINGAL_NOTIFY");
    // The --notify option wins over PINGAL_NOTIFY; with neither, or with an empty value, there is
    // no notify program and no error.
    std::string command = option ? *option : env ? env : "";
    if (command.empty())
        return std::nullopt;
    // The command is looked up on PATH once, here; a name that is not found sets error and returns
    // nothing, and main turns that into a usage error, e.g. "--notify: foo is not a program that
    // can be run".
    auto program = pc::resident::find_program(command, std::getenv("PATH"));
    if (!program)
        error = (option ? "--notify: " : "PINGAL_NOTIFY: ") + command
                + " is not a program that can be run";
    return program;
}

} // namespace

int main(int argc, char** argv)
{
    // The program name is skipped; with argc 0 the span is empty rather than starting past argv.
    std::span<char*> args(argv + (argc > 0 ? 1 : 0), std::size_t(argc > 1 ? argc - 1 : 0));
    pc::ProgramInfo info{"pingal", HELP, false};
    std::string answer;
    // --help and --version are answered before any other parsing and end the program with the
    // returned code.
    if (auto code = pc::answer_help_or_version(args, info, answer)) {
        write_to(stdout, answer);
        return *code;
    }
    ParsedCommandLine p = parse_command_line(args);
    if (!p.usage_error.empty())
        return usage_error(p.usage_error);
    // The table commands return here, before the terminal check, so they run without a terminal,
    // as from a cron line.
    if (p.command)
        return run_command(*p.command);

    // Refused before anything is written: no files, no escape sequences.
    if (auto refusal = pc::terminal_refusal(info, isatty(STDIN_FILENO) && isatty(STDOUT_FILENO), 0, 0)) {
        write_to(stderr, *refusal + "\n");
        return USAGE;
    }
    // Only an installation gets here; a bad --notify or PINGAL_NOTIFY stops it with status 2
    // before any shared memory is made.
    std::string error;
    auto program = notify_program(p.notify, error);
    if (!error.empty())
        return usage_error(error);
    // The parsed install words go to run_pingal together with the notify program found above.
    return run_pingal(std::span<char*>(p.install_words), std::move(program));
}
