// qvdump: prints the scheduler's binary files field by field, so that what
// ORVAL, PINGAL or PRINTSET wrote can be checked against what the
// scheduler shows. Files are recognised by name; --json gives the same as
// JSON.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <langinfo.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/safe_files.h"
#include "tools/qvdump/layouts.h"
#include "tools/qvdump/printers.h"

namespace {

// The exit statuses the help text lists.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FILE_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// Far more than any of these files holds; a bigger file is not one of them.
constexpr std::size_t MAX_SIZE = 1 << 20;

constexpr const char* HELP =
    "Usage: qvdump [--json] [--all] [--as NAME] FILE...\n"
    "Prints the scheduler's binary files field by field. A file is recognised by\n"
    "its name, in any case:\n"
    "  RECUR.DAF RECUR.DAI GROUP.DAF M-QVINSR.DAF M-QVINSR.DAI M-QVPAYE.DAF\n"
    "  M-QVPAYE.DAI ALARM.DAT PINGAL.DAT Q-V-RATE.DAT PRNTINIT\n"
    "Times are also shown as clock times (9:00A), date stamps as dates, 6-byte\n"
    "reals as decimals and printer codes as three-digit decimal groups. A file\n"
    "of the wrong size is said to be so, and what it holds is still shown.\n"
    "\n"
    "  --json     print JSON (an array with one object per file)\n"
    "  --all      also show records that hold nothing (empty slots and lines)\n"
    "  --as NAME  read every FILE with the layout of NAME (for renamed copies)\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when every file was shown, 1 when a file could not be read\n"
    "or recognised, 2 for a usage error.\n";

// forced, set by --as, replaces the lookup by name for every file.
struct Options {
    bool json = false;
    qvdump::PrintOptions print;
    const qvdump::Layout* forced = nullptr;
    std::vector<std::string> files;
};

struct Usage {
    std::optional<int> exit_now; // --help, --version or an error
    Options options;
};

int usage_error(const std::string& message)
{
    std::fprintf(stderr, "qvdump: %s\nTry 'qvdump --help'.\n", message.c_str());
    return EXIT_USAGE;
}

Usage parse_arguments(int argc, char** argv)
{
    Usage u;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Empty arguments, a lone - and everything after -- are file names; options may also
        // follow files, since parsing goes on to the end.
        if (options_end || a.empty() || a[0] != '-' || a == "-") {
            u.options.files.emplace_back(a);
        } else if (a == "--") {
            options_end = true;
        } else if (a == "--help") {
            std::fputs(HELP, stdout);
            u.exit_now = EXIT_OK;
            return u;
        } else if (a == "--version") {
            std::printf("qvdump %s\n", QC_VERSION);
            u.exit_now = EXIT_OK;
            return u;
        } else if (a == "--json") {
            u.options.json = true;
        } else if (a == "--all") {
            u.options.print.all = true;
        } else if (a == "--as") {
            // --as takes the next argument as its name even when it starts with -; a later --as
            // replaces an earlier one.
            if (i + 1 >= argc) {
                u.exit_now = usage_error("--as needs the name of a layout, such as RECUR.DAF");
                return u;
            }
            u.options.forced = qvdump::find_layout(argv[++i]);
            if (!u.options.forced) {
                u.exit_now = usage_error(std::string("no layout is called ") + argv[i]);
                return u;
            }
        } else {
            u.exit_now = usage_error("unknown option " + std::string(a));
            return u;
        }
    }
    // Checked after the loop, so qvdump --json with no file is a usage error.
    if (u.options.files.empty())
        u.exit_now = usage_error("no file given");
    return u;
}

// Only a regular file is read (a FIFO would hang, a device never end), and
// never more than one byte past the largest size worth showing.
std::optional<std::vector<uint8_t>> read_file(const std::string& path, std::string& error)
{
    pc::files::Opened f = pc::files::open_regular(path);
    if (!f.fd.valid()) {
        // NOT_REGULAR gets its own text; any other error value is described by strerror.
        error = f.error == pc::files::NOT_REGULAR ? "is not a regular file" : std::strerror(f.error);
        return std::nullopt;
    }
    // Asking for one byte over MAX_SIZE tells an oversized file apart without reading all of it:
    // 1,048,576 bytes is accepted, 1,048,577 is refused.
    auto bytes = pc::files::read_at_most(f.fd.get(), MAX_SIZE + 1);
    if (!bytes) {
        error = "read error";
        return std::nullopt;
    }
    if (bytes->size() > MAX_SIZE) {
        error = "is far larger than any file of these layouts";
        return std::nullopt;
    }
    return bytes;
}

std::string known_names()
{
    std::string names;
    // Space-separated layout names for the unknown-file message.
    for (const qvdump::Layout& l : qvdump::all_layouts())
        names += (names.empty() ? "" : " ") + std::string(l.name);
    return names;
}

bool terminal_takes_utf8()
{
    // LC_CTYPE is taken from the environment and stays set for the rest of the run; under
    // LC_ALL=C, which the test rig uses unless told otherwise, the codeset is not UTF-8.
    std::setlocale(LC_CTYPE, "");
    return std::string_view(nl_langinfo(CODESET)) == "UTF-8";
}

} // namespace

int main(int argc, char** argv)
{
    Usage u = parse_arguments(argc, argv);
    if (u.exit_now)
        return *u.exit_now;
    Options& o = u.options;
    o.print.utf8 = terminal_takes_utf8();

    int status = EXIT_OK;
    std::vector<qvdump::FileDump> dumps;
    for (const std::string& path : o.files) {
        // A file whose layout is unknown or that cannot be read is reported on standard error and
        // skipped; status becomes 1, but the remaining files are still shown.
        const qvdump::Layout* layout = o.forced ? o.forced : qvdump::find_layout(path);
        if (!layout) {
            std::fprintf(stderr, "qvdump: %s: not a file qvdump knows (%s); --as NAME reads it as one\n",
                         path.c_str(), known_names().c_str());
            status = EXIT_FILE_FAILED;
            continue;
        }
        std::string error;
        auto bytes = read_file(path, error);
        if (!bytes) {
            std::fprintf(stderr, "qvdump: %s: %s\n", path.c_str(), error.c_str());
            status = EXIT_FILE_FAILED;
            continue;
        }
        qvdump::FileDump d{path, qvdump::decode_with(*layout, *bytes)};
        // In JSON mode the dumps are collected and printed as one array after the loop, without
        // the failed files; an empty list still reaches print_json.
        if (o.json) {
            dumps.push_back(std::move(d));
        } else {
            // Compares addresses, so only the first listed file is shown without a blank line
            // before it, even when the same name is given twice.
            if (&path != &o.files.front())
                std::cout << '\n';
            qvdump::print_text(std::cout, d, o.print);
        }
    }
    if (o.json)
        qvdump::print_json(std::cout, dumps, o.print);
    std::cout.flush();
    return status;
}
