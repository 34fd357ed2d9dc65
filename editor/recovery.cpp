// The recovery file: the store's lines up to the last one holding text,
// as a DOS text file called after the edited file with ".SAV" appended, in
// the first of several places that takes it.
//
// The signal handlers reach the state through one file-level pointer, as a
// handler can reach nothing else. They read the store without changing it
// and use only open, write, fsync, close, unlink, sigaction, sigprocmask
// and raise; the places are set while the signals are held back. The same
// writer serves a failed save, so both ways end alike.
#include "editor/recovery.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/safe_files.h"

namespace orval {

namespace {

namespace fs = std::filesystem;

constexpr int RECOVERY_SIGNALS[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
constexpr int MAX_NUMBER = 99;
// A place's path with room for ".99" and the final NUL.
constexpr std::size_t NAME_ROOM = PATH_MAX + 4;

const EditorState* g_watched = nullptr;

// The text of line n as it stands, WorkLine for the line being edited.
std::string_view line_as_shown(const EditorState& s, int n)
{
    if (s.FullScreen && n == s.CurLine)
        return std::string_view(s.WorkLine).substr(0, MAX_LINE);
    return s.LineStore[std::size_t(n)];
}

int last_line_as_shown(const EditorState& s)
{
    int last = STORE_LINES;
    while (last > 0 && line_as_shown(s, last).empty())
        --last;
    return last;
}

bool write_raw(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

bool write_text(int fd, const EditorState& s)
{
    const int last = last_line_as_shown(s);
    for (int n = 1; n <= last; ++n)
        if (!write_raw(fd, line_as_shown(s, n)) || !write_raw(fd, "\r\n"))
            return false;
    return true;
}

// base, or base followed by "." and number, into name.
void numbered_name(std::string_view base, int number, char* name)
{
    std::memcpy(name, base.data(), base.size());
    char* end = name + base.size();
    if (number > 0) {
        *end++ = '.';
        if (number >= 10)
            *end++ = char('0' + number / 10);
        *end++ = char('0' + number % 10);
    }
    *end = '\0';
}

// The text as a new file at base (or a numbered name beside it when base
// is taken); name gets the path. true when the whole text is on disk.
bool write_at(const EditorState& s, std::string_view base, char* name)
{
    if (base.empty() || base.size() + 4 > NAME_ROOM)
        return false;
    for (int number = 0; number <= MAX_NUMBER; ++number) {
        numbered_name(base, number, name);
        const int fd = pc::files::create_new_fd(name, 0600);
        if (fd < 0 && errno == EEXIST)
            continue; // an earlier recovery file, or a planted link: never reused
        if (fd < 0)
            return false;
        const bool written = write_text(fd, s) && ::fsync(fd) == 0;
        const bool closed = ::close(fd) == 0;
        if (written && closed)
            return true;
        ::unlink(name); // a full disk: the next place may take it
        return false;
    }
    return false;
}

bool write_recovery(const EditorState& s, char* name)
{
    for (const std::string& place : s.RecoveryPlaces)
        if (write_at(s, place, name))
            return true;
    return false;
}

void on_stop_signal(int sig)
{
    const EditorState* s = g_watched;
    if (s && !s->RecoveryPlaces.empty()) {
        static char name[NAME_ROOM];
        if (write_recovery(*s, name)) {
            write_raw(2, "orval: the text being edited was saved in ");
            write_raw(2, name);
            write_raw(2, "\n");
        } else {
            write_raw(2, "orval: the text being edited could not be saved anywhere\n");
        }
    }
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
}

sigset_t recovery_signal_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : RECOVERY_SIGNALS)
        sigaddset(&set, sig);
    return set;
}

// The recovery signals wait while the places change.
class SignalsHeld {
public:
    SignalsHeld()
    {
        const sigset_t set = recovery_signal_set();
        ::sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t old_{};
};

// The last component of a DOS or host name.
std::string last_component(const std::string& name)
{
    const std::size_t cut = name.find_last_of("\\/:");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

} // namespace

std::vector<std::string> RecoveryPlacesFor(const EditorState& s)
{
    const auto file = pc::dos::resolve(s.FileName);
    const std::string name = (file ? file->filename().string() : last_component(s.FileName)) + ".SAV";
    std::vector<fs::path> folders;
    if (file)
        folders.push_back(file->parent_path());
    folders.emplace_back(s.StartDir.empty() ? pc::dos::current_dir() : s.StartDir);
    for (const char* var : {"HOME", "TMPDIR"})
        if (const char* v = std::getenv(var); v != nullptr && *v != '\0')
            folders.emplace_back(v);
    folders.emplace_back("/tmp");

    std::vector<std::string> places;
    for (const fs::path& folder : folders) {
        std::string place = (folder.lexically_normal() / name).string();
        if (folder.is_absolute() && std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(std::move(place));
    }
    return places;
}

void WatchLoadedFile(EditorState& s)
{
    std::vector<std::string> places = RecoveryPlacesFor(s);
    const SignalsHeld held;
    s.RecoveryPlaces.swap(places);
}

void ForgetLoadedFile(EditorState& s)
{
    std::vector<std::string> none;
    const SignalsHeld held;
    s.RecoveryPlaces.swap(none);
}

std::vector<std::string> RecoveryLines(const EditorState& s)
{
    std::vector<std::string> lines;
    const int last = last_line_as_shown(s);
    for (int n = 1; n <= last; ++n)
        lines.emplace_back(line_as_shown(s, n));
    return lines;
}

std::string SaveRecoveryFile(const EditorState& s)
{
    std::string name(NAME_ROOM, '\0');
    if (!write_recovery(s, name.data()))
        return {};
    name.resize(std::strlen(name.c_str()));
    return name;
}

void InstallRecoverySignals()
{
    for (int sig : RECOVERY_SIGNALS) {
        struct sigaction old {};
        ::sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN)
            continue; // nohup, or started in the background: the user's choice stands
        struct sigaction sa {};
        sa.sa_handler = on_stop_signal;
        sa.sa_mask = recovery_signal_set();
        ::sigaction(sig, &sa, nullptr);
    }
    ::signal(SIGXFSZ, SIG_IGN);
}

RecoveryWatch::RecoveryWatch(const EditorState& s)
{
    g_watched = &s;
}

RecoveryWatch::~RecoveryWatch()
{
    g_watched = nullptr;
}

} // namespace orval
