// The recovery file: the store's lines up to the last one holding text,
// as a DOS text file called after the edited file with ".SAV" appended.
//
// The signal handlers reach the state through one file-level pointer, as a
// handler can reach nothing else. They run while the editor waits for a
// key (a hangup or kill arrives then), read the store without changing it,
// and use only open, write, close, sigaction and raise.
#include "editor/recovery.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <unistd.h>

#include "platform/dos.h"

namespace orval {

namespace {

namespace fs = std::filesystem;

const EditorState* g_watched = nullptr;

bool writable_dir(const fs::path& dir)
{
    return ::access(dir.c_str(), W_OK) == 0;
}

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

void write_raw(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0)
            return;
        bytes.remove_prefix(std::size_t(n));
    }
}

void on_hangup_or_term(int sig)
{
    const EditorState* s = g_watched;
    if (s && !s->RecoveryPath.empty()) {
        const int fd = ::open(s->RecoveryPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            const int last = last_line_as_shown(*s);
            for (int n = 1; n <= last; ++n) {
                write_raw(fd, line_as_shown(*s, n));
                write_raw(fd, "\r\n");
            }
            const bool ok = ::fsync(fd) == 0 && ::close(fd) == 0;
            write_raw(2, ok ? "orval: the text being edited was saved in "
                            : "orval: the text being edited could not be saved in ");
            write_raw(2, s->RecoveryPath);
            write_raw(2, "\n");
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

} // namespace

std::string RecoveryPathFor(const EditorState& s)
{
    const auto file = pc::dos::resolve(s.FileName);
    fs::path dir = file ? file->parent_path() : fs::path(pc::dos::current_dir());
    const std::string name =
        (file ? file->filename().string() : fs::path(s.FileName).filename().string()) + ".SAV";
    if (dir.empty() || !writable_dir(dir))
        dir = s.StartDir.empty() ? pc::dos::current_dir() : s.StartDir;
    return (dir / name).string();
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
    if (s.RecoveryPath.empty())
        return {};
    const std::string text = pc::dos::join_text(RecoveryLines(s));
    if (pc::dos::write_bytes_safely(s.RecoveryPath, {text.begin(), text.end()}) != 0)
        return {};
    return s.RecoveryPath;
}

void InstallRecoverySignals()
{
    for (int sig : {SIGHUP, SIGTERM}) {
        struct sigaction old {};
        ::sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN)
            continue; // nohup: the user's choice stands
        struct sigaction sa {};
        sa.sa_handler = on_hangup_or_term;
        sigemptyset(&sa.sa_mask);
        sigaddset(&sa.sa_mask, SIGHUP);
        sigaddset(&sa.sa_mask, SIGTERM);
        ::sigaction(sig, &sa, nullptr);
    }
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
