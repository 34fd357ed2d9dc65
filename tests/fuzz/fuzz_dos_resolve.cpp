// DOS name mapping inside a scratch tree: drive C is mapped and holds the
// current directory, D is mapped elsewhere, every other drive is not.
// A resolved name must lead through existing directories, must find an
// existing entry whatever the case it is typed in, and a host path that
// exists must come back as it is.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "check.h"
#include "platform/dos.h"
#include "sandbox.h"

namespace fs = std::filesystem;

namespace {

// Deep enough that four ".." from any drive root stay inside the sandbox.
constexpr int MAX_PARENT_STEPS = 4;

void make_tree()
{
    const fs::path base = fuzz::sandbox().root() / "1" / "2" / "3";
    const fs::path c = base / "C";
    fs::create_directories(c / "QUILLON" / "Data");
    fs::create_directories(c / "sub dir");
    fs::create_directories(base / "D" / "backup");
    for (const char* name : {"QUILLON/RECUR.DAT", "QUILLON/Data/alarm.dat", "PRNTINIT",
                             "sub dir/Mixed.Txt", "readme"})
        fuzz::sandbox().write(fs::path("1/2/3/C") / name, "x");
    fuzz::sandbox().write("1/2/3/D/backup/RECUR.DUP", "x");
    ::setenv("DOS_DRIVE_C", c.c_str(), 1);
    ::setenv("DOS_DRIVE_D", (base / "D").c_str(), 1);
    fs::current_path(c / "QUILLON");
}

// Names the scratch tree cannot contain: host paths outside it, more
// parent steps than the tree is deep, NUL (DOS names end there).
bool stays_inside(std::string_view name)
{
    if (name.find('\0') != std::string_view::npos)
        return false;
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return false;
    int parents = 0;
    for (std::size_t at = name.find(".."); at != std::string_view::npos; at = name.find("..", at + 1))
        ++parents;
    return parents <= MAX_PARENT_STEPS;
}

std::string other_case(std::string_view name)
{
    std::string out(name);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

void check_resolved(std::string_view name, const fs::path& p)
{
    std::error_code ec;
    fuzz::check(p.is_absolute(), "resolved to a relative path");
    fuzz::check(fs::is_directory(p.parent_path(), ec) || fs::is_directory(p, ec),
                "resolved through a directory that does not exist");
    if (!fs::exists(p, ec))
        return;
    auto flipped = pc::dos::resolve(other_case(name));
    fuzz::check(flipped && fs::exists(*flipped, ec), "an existing entry is not found in the other case");
    fuzz::check(fs::equivalent(*flipped, p, ec), "the other case finds a different entry");
    auto again = pc::dos::resolve(p.string());
    fuzz::check(again && *again == p, "an existing host path does not map to itself");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    make_tree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::string_view name = fuzz::as_text(data, size);
    if (!stays_inside(name))
        return 0;
    if (auto p = pc::dos::resolve(name))
        check_resolved(name, *p);
    return 0;
}
