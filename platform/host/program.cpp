// Start and end of a text-screen program on the real terminal.
#include "platform/host/program.h"

#include <cstdio>
#include <exception>
#include <string_view>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/host/terminal.h"
#include "platform/runtime.h"

namespace pc {

namespace {

void write_to(std::FILE* f, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), f);
    std::fflush(f);
}

// A terminal without colours is a monochrome display in mode 7. The card
// stays a VGA (a VGA drives a monochrome monitor in mode 7 as well): the
// machine keeps the row count in the BIOS data area only for EGA and later.
AdapterConfig adapter_for(bool colour)
{
    // A terminal without colour is a monochrome adapter in mode 7.
    AdapterConfig a;
    if (!colour)
        a.kind = Adapter::MDA;
    a.mono = !colour;
    return a;
}

// Exit handlers run even when one of them fails; the first failure is the
// one reported, as it is the one the user met first.
struct Outcome {
    int code = 0;
    std::string report;       // for standard output, after the terminal is back
    std::string error_report; // for standard error
    bool failed = false;
};

// Runs f; a failure becomes the outcome unless an earlier one already did.
// Returns whether f failed.
template <class F>
bool run_guarded(Outcome& o, const ProgramInfo& info, F&& f)
{
    try {
        f();
        return false;
    } catch (const RuntimeError& e) {
        if (!o.failed)
            o = {e.code(), runtime_error_text(e.code(), e.where()) + "\r\n", {}, true};
    } catch (const HangUp& e) {
        if (!o.failed)
            o = {HANGUP_EXIT, {}, info.name + ": " + e.what() + "\n", true};
    } catch (const std::exception& e) {
        if (!o.failed)
            o = {1, {}, info.name + ": " + e.what() + "\n", true};
    }
    return true;
}

void run_exit_chain(Machine& m, Outcome& o, const ProgramInfo& info)
{
    // A handler that fails has left the chain already; the rest still run.
    while (run_guarded(o, info, [&] { m.run_exit_chain(); })) {
    }
}

} // namespace

std::optional<int> answer_help_or_version(std::span<char*> args, const ProgramInfo& info,
                                          std::string& out)
{
    for (char* a : args) {
        std::string_view arg(a);
        if (arg == "--")
            break;
        if (arg == "--help") {
            out = info.help;
            return 0;
        }
        if (arg == "--version") {
            out = info.name + " " QC_VERSION "\n";
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<std::string> terminal_refusal(const ProgramInfo& info, bool is_tty, int cols,
                                            int rows)
{
    if (!is_tty)
        return info.name + ": standard input and output must be a terminal";
    if (info.needs_full_screen && !terminal_big_enough(cols, rows))
        return info.name + ": the terminal must be at least 80x25 (it is " + std::to_string(cols)
               + "x" + std::to_string(rows) + ")";
    return std::nullopt;
}

int run_text_program(int argc, char** argv, const ProgramInfo& info, ProgramBody body)
{
    std::span<char*> args(argv + (argc > 0 ? 1 : 0), std::size_t(argc > 1 ? argc - 1 : 0));
    std::string answer;
    if (auto code = answer_help_or_version(args, info, answer)) {
        write_to(stdout, answer);
        return *code;
    }
    auto size = terminal_size(STDOUT_FILENO);
    bool is_tty = size && isatty(STDIN_FILENO);
    if (auto refusal = terminal_refusal(info, is_tty, size ? size->cols : 0, size ? size->rows : 0)) {
        write_to(stderr, *refusal + "\n");
        return 2;
    }

    Outcome o;
    {
        auto clock = make_system_clock();
        std::optional<TerminalHost> host;
        std::optional<Machine> m;
        run_guarded(o, info, [&] {
            host.emplace(terminal_options_from_environment());
            m.emplace(*host, *clock, adapter_for(host->colour()));
            o.code = body(*m, args);
        });
        // The terminal comes back first, so that whatever the exit handlers
        // print (a recovery file's name) lands on the user's screen.
        if (host)
            host->restore();
        if (m)
            run_exit_chain(*m, o, info);
    }
    write_to(stdout, o.report);
    write_to(stderr, o.error_report);
    return o.code;
}

} // namespace pc
