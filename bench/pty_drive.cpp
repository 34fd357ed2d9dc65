// A stand-in terminal for the benchmarks: runs a program in an 80x25
// pseudo-terminal, feeds it scripted keys with a small pause after each,
// reads everything it writes, and reports what it cost (bytes written to
// the terminal, child CPU time, time to first screen, echo latency, idle
// CPU) as key=value lines. Every program compared goes through this same
// driver, so differences come from the programs, not the harness.
//
// Usage: pty_drive [options] -- program args...
//   --script FILE        keys to send (see parse_script)
//   --pace-ms N          output is read for N ms after each key (2)
//   --settle-ms N        quiet time that ends the first screen (300)
//   --start-ms N         how long a silent start may last (10000)
//   --exit-timeout-ms N  wait this long for the end after the keys (30000)
//   --cols N --rows N    window size (80x25)
//   --dir DIR            working directory of the program
//   --env NAME=VALUE     added to the program's environment
//   --echo N             time the echo of N typed letters
//   --idle-seconds N     CPU of the program over N quiet seconds
//   --idle-match TEXT    ... plus any process whose command line holds TEXT
//   --quit KEYS          keys that end the program after --echo/--idle
//   --save-output FILE   everything the program wrote
//   --cpu-match TEXT     own CPU of the program, its descendants and the
//                        processes whose command line holds TEXT, sampled
//                        while the program runs
//   --cpu-except LINE    ... but not those whose command line is LINE
//   --hotkey N           press Alt-B N times while the program writes, time
//                        each until --box-text shows, and close it with Esc
//   --box-text TEXT      what the box shows ("Pingal (tm)")
//   --hotkey-start-ms N  output read before the first press (1000)
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct Options {
    std::string script;
    int pace_ms = 2;
    int settle_ms = 300;
    int start_ms = 10000;
    int exit_timeout_ms = 30000;
    int cols = 80;
    int rows = 25;
    std::string dir;
    std::vector<std::string> env;
    int echo = 0;
    int idle_seconds = 0;
    std::string idle_match;
    std::string quit;
    std::string save_output;
    std::string cpu_match;
    std::string cpu_except;
    int hotkey = 0;
    std::string box_text = "Pingal (tm)";
    int hotkey_start_ms = 1000;
    std::vector<std::string> argv;
};

// One step of a key script.
struct Step {
    enum class Kind { Key, Wait, Mark } kind = Kind::Key;
    std::string bytes; // Key: what the terminal sends; Mark: the phase name
    int ms = 0;
};

// "\e", "\r", "\n", "\t", "\\" and "\xHH" as terminals send them.
std::string unescape(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        if (c == 'e')
            out += '\x1b';
        else if (c == 'r')
            out += '\r';
        else if (c == 'n')
            out += '\n';
        else if (c == 't')
            out += '\t';
        else if (c == 'x' && i + 2 < s.size()) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

// Script lines: "key ESCAPED [xCOUNT]" one key (repeated), "text REST" each
// character of the rest of the line a key, "wait MS", "mark PHASE" (bytes
// are counted per phase), "#" a comment.
std::vector<Step> parse_script(const std::string& path)
{
    std::vector<Step> steps;
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read script " + path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::string word = line.substr(0, line.find(' '));
        std::string rest = line.size() > word.size() ? line.substr(word.size() + 1) : "";
        if (word == "text") {
            for (char c : rest)
                steps.push_back({Step::Kind::Key, std::string(1, c), 0});
        } else if (word == "key") {
            int count = 1;
            std::size_t x = rest.rfind(" x");
            if (x != std::string::npos) {
                count = std::stoi(rest.substr(x + 2));
                rest.resize(x);
            }
            for (int i = 0; i < count; ++i)
                steps.push_back({Step::Kind::Key, unescape(rest), 0});
        } else if (word == "wait") {
            steps.push_back({Step::Kind::Wait, "", std::stoi(rest)});
        } else if (word == "mark") {
            steps.push_back({Step::Kind::Mark, rest, 0});
        } else {
            throw std::runtime_error("unknown script line: " + line);
        }
    }
    return steps;
}

// The program on the other side of the pseudo-terminal and all it wrote.
class Terminal {
public:
    Terminal(const Options& o) : options_(o) {}
    ~Terminal()
    {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0)
            close(fd_);
    }

    void start()
    {
        winsize ws{};
        ws.ws_row = (unsigned short)options_.rows;
        ws.ws_col = (unsigned short)options_.cols;
        started_ = Clock::now();
        pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
        if (pid_ < 0)
            throw std::runtime_error("forkpty failed");
        if (pid_ == 0)
            exec_child();
        last_output_ = started_;
    }

    // Reads for up to ms milliseconds; returns false at the end of output.
    bool read_for(double ms)
    {
        auto end = Clock::now() + std::chrono::microseconds(long(ms * 1000));
        for (;;) {
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now())
                               .count());
            if (left < 0)
                left = 0;
            pollfd p{fd_, POLLIN, 0};
            int r = poll(&p, 1, left);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return !eof_;
            if (!read_once())
                return false;
            if (left == 0)
                return true;
        }
    }

    // Reads until nothing came for quiet_ms; the time of the last byte.
    // A program that has written nothing yet gets start_ms to begin (a
    // start under valgrind is slow, not quiet).
    double settle(int quiet_ms, int start_ms, int max_ms = 60000)
    {
        auto start_limit = Clock::now() + std::chrono::milliseconds(start_ms);
        while (output_.empty() && !eof_ && Clock::now() < start_limit)
            read_for(50);
        auto limit = Clock::now() + std::chrono::milliseconds(max_ms);
        for (;;) {
            std::size_t before = output_.size();
            if (!read_for(quiet_ms))
                break;
            if (output_.size() == before || Clock::now() > limit)
                break;
        }
        return std::chrono::duration<double, std::milli>(last_output_ - started_).count();
    }

    void send(const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            done += std::size_t(n);
        }
    }

    // Waits for the end of output and the program; false on timeout (the
    // program is then killed). `each` runs between reads.
    bool finish(int timeout_ms, const std::function<void()>& each = {})
    {
        auto limit = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (!eof_ && Clock::now() < limit) {
            read_for(each ? 20 : 50);
            if (each)
                each();
        }
        if (!eof_)
            kill(pid_, SIGKILL);
        int status = 0;
        while (wait4(pid_, &status, 0, &usage_) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        ended_ = Clock::now();
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return eof_;
    }

    const std::string& output() const { return output_; }
    std::size_t bytes() const { return output_.size(); }
    // Drops what was read so far (endless output would fill memory); the
    // total stays counted.
    void forget_output()
    {
        forgotten_ += output_.size();
        for (char c : output_)
            forgotten_newlines_ += c == '\n';
        output_.clear();
    }
    std::size_t total_bytes() const { return forgotten_ + output_.size(); }
    std::size_t forgotten_newlines() const { return forgotten_newlines_; }
    pid_t pid() const { return pid_; }
    int exit_code() const { return exit_code_; }
    double cpu_ms() const
    {
        auto ms = [](timeval t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
        return ms(usage_.ru_utime) + ms(usage_.ru_stime);
    }
    double run_ms() const { return std::chrono::duration<double, std::milli>(ended_ - started_).count(); }

private:
    [[noreturn]] void exec_child()
    {
        setenv("TERM", "xterm-256color", 1);
        for (const std::string& e : options_.env) {
            std::size_t eq = e.find('=');
            setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        if (!options_.dir.empty() && chdir(options_.dir.c_str()) != 0)
            _exit(126);
        std::vector<char*> args;
        for (const std::string& a : options_.argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }

    bool read_once()
    {
        char buf[65536];
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            return true;
        if (n <= 0) {
            eof_ = true;
            return false;
        }
        output_.append(buf, std::size_t(n));
        last_output_ = Clock::now();
        answer_queries(std::string_view(buf, std::size_t(n)));
        return true;
    }

    // A program that asks where the cursor is or what the terminal is
    // would otherwise wait for an answer that never comes.
    void answer_queries(std::string_view chunk)
    {
        for (std::size_t at = chunk.find("\x1b[6n"); at != std::string_view::npos;
             at = chunk.find("\x1b[6n", at + 1))
            send("\x1b[1;1R");
        if (chunk.find("\x1b[c") != std::string_view::npos
            || chunk.find("\x1b[0c") != std::string_view::npos)
            send("\x1b[?62;22c");
    }

    const Options& options_;
    int fd_ = -1;
    pid_t pid_ = -1;
    bool eof_ = false;
    bool reaped_ = false;
    int exit_code_ = -1;
    std::string output_;
    std::size_t forgotten_ = 0;
    std::size_t forgotten_newlines_ = 0;
    rusage usage_{};
    Clock::time_point started_, last_output_, ended_;
};

Options parse_args(int argc, char** argv)
{
    Options o;
    int i = 1;
    auto value = [&](const char* name) -> std::string {
        if (i + 1 >= argc)
            throw std::runtime_error(std::string(name) + " needs a value");
        return argv[++i];
    };
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") {
            for (++i; i < argc; ++i)
                o.argv.emplace_back(argv[i]);
            break;
        }
        if (a == "--script")
            o.script = value("--script");
        else if (a == "--pace-ms")
            o.pace_ms = std::stoi(value("--pace-ms"));
        else if (a == "--settle-ms")
            o.settle_ms = std::stoi(value("--settle-ms"));
        else if (a == "--start-ms")
            o.start_ms = std::stoi(value("--start-ms"));
        else if (a == "--exit-timeout-ms")
            o.exit_timeout_ms = std::stoi(value("--exit-timeout-ms"));
        else if (a == "--cols")
            o.cols = std::stoi(value("--cols"));
        else if (a == "--rows")
            o.rows = std::stoi(value("--rows"));
        else if (a == "--dir")
            o.dir = value("--dir");
        else if (a == "--env")
            o.env.push_back(value("--env"));
        else if (a == "--echo")
            o.echo = std::stoi(value("--echo"));
        else if (a == "--idle-seconds")
            o.idle_seconds = std::stoi(value("--idle-seconds"));
        else if (a == "--idle-match")
            o.idle_match = value("--idle-match");
        else if (a == "--quit")
            o.quit = unescape(value("--quit"));
        else if (a == "--save-output")
            o.save_output = value("--save-output");
        else if (a == "--cpu-match")
            o.cpu_match = value("--cpu-match");
        else if (a == "--cpu-except")
            o.cpu_except = value("--cpu-except");
        else if (a == "--hotkey")
            o.hotkey = std::stoi(value("--hotkey"));
        else if (a == "--box-text")
            o.box_text = value("--box-text");
        else if (a == "--hotkey-start-ms")
            o.hotkey_start_ms = std::stoi(value("--hotkey-start-ms"));
        else
            throw std::runtime_error("unknown option " + a);
    }
    if (o.argv.empty())
        throw std::runtime_error("usage: pty_drive [options] -- program args...");
    return o;
}

// CPU ticks (user + system) of one process, from /proc/PID/stat.
long process_ticks(const std::string& pid)
{
    std::ifstream in("/proc/" + pid + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    std::size_t close_paren = stat.rfind(')');
    if (close_paren == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close_paren + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int field = 3; fields >> f; ++field) {
        if (field == 14)
            utime = std::stol(f);
        if (field == 15) {
            stime = std::stol(f);
            break;
        }
    }
    return utime + stime;
}

std::string read_small(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The program, its descendants and the processes whose command line holds
// `match` (a multiplexer's server runs detached from its client).
std::vector<std::string> watched_processes(pid_t root, const std::string& match)
{
    std::map<std::string, std::string> parent;
    std::vector<std::string> pids;
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) {
            std::string pid = e->d_name;
            if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit))
                continue;
            std::string stat = read_small("/proc/" + pid + "/stat");
            std::size_t p = stat.rfind(')');
            if (p == std::string::npos)
                continue;
            std::istringstream rest(stat.substr(p + 2));
            std::string state, ppid;
            rest >> state >> ppid;
            parent[pid] = ppid;
            std::string cmdline = read_small("/proc/" + pid + "/cmdline");
            std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
            if (!match.empty() && cmdline.find(match) != std::string::npos
                && pid != std::to_string(getpid()))
                pids.push_back(pid);
        }
        closedir(d);
    }
    for (const auto& [pid, ppid] : parent) {
        for (std::string p = pid; !p.empty() && p != "0" && p != "1"; p = parent[p]) {
            if (p == std::to_string(root)) {
                pids.push_back(pid);
                break;
            }
        }
    }
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    return pids;
}

long ticks_of(const std::vector<std::string>& pids)
{
    long sum = 0;
    for (const std::string& p : pids)
        sum += process_ticks(p);
    return sum;
}

// Own CPU (all threads, not children) of the program, its descendants and
// the processes whose command line holds a text, as last seen alive:
// sampled while they run, since a process that has ended can no longer be
// asked.
class CpuSampler {
public:
    CpuSampler(pid_t root, std::string match, std::string except)
        : root_(root), match_(std::move(match)), except_(std::move(except))
    {
    }

    void sample()
    {
        if (ms_since(last_scan_) > 200 || seen_.empty()) {
            for (const std::string& pid : watched_processes(root_, match_))
                if (except_.empty() || command_line(pid) != except_)
                    seen_.emplace(pid, 0);
            last_scan_ = Clock::now();
        }
        for (auto& [pid, ticks] : seen_)
            ticks = std::max(ticks, process_ticks(pid));
    }
    double cpu_ms() const
    {
        long sum = 0;
        for (const auto& [pid, ticks] : seen_)
            sum += ticks;
        return double(sum) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }
    std::size_t processes() const { return seen_.size(); }

private:
    static std::string command_line(const std::string& pid)
    {
        std::string line = read_small("/proc/" + pid + "/cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        return line;
    }

    pid_t root_;
    std::string match_;
    std::string except_;
    std::map<std::string, long> seen_;
    Clock::time_point last_scan_;
};

void measure_idle(Terminal& t, const Options& o)
{
    std::vector<std::string> pids = watched_processes(t.pid(), o.idle_match);
    long before = ticks_of(pids);
    auto start = Clock::now();
    while (ms_since(start) < o.idle_seconds * 1000.0)
        t.read_for(500);
    long after = ticks_of(pids);
    double cpu_ms = double(after - before) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    std::printf("idle_processes=%zu\nidle_seconds=%d\nidle_cpu_ms=%.1f\nidle_cpu_percent=%.3f\n",
                pids.size(), o.idle_seconds, cpu_ms, cpu_ms / (o.idle_seconds * 10.0));
}

// Types letters one at a time and times each until it shows; Enter now
// and then keeps a line-reading program's line short.
void measure_echo(Terminal& t, const Options& o)
{
    std::vector<double> us;
    for (int i = 0; i < o.echo; ++i) {
        char c = char('a' + i % 26);
        std::size_t from = t.bytes();
        auto sent = Clock::now();
        t.send(std::string(1, c));
        while (t.output().find(c, from) == std::string::npos && ms_since(sent) < 2000)
            t.read_for(0.2);
        us.push_back(ms_since(sent) * 1000.0);
        t.read_for(10);
        if (i % 40 == 39) {
            t.send("\r");
            t.read_for(30);
        }
    }
    std::sort(us.begin(), us.end());
    if (us.empty())
        return;
    double sum = 0;
    for (double v : us)
        sum += v;
    std::printf("echo_keys=%zu\necho_median_us=%.0f\necho_p95_us=%.0f\necho_mean_us=%.0f\n",
                us.size(), us[us.size() / 2], us[us.size() * 95 / 100], sum / double(us.size()));
}

// Reads until `text` shows in what is read from now on, or ms pass.
bool read_until(Terminal& t, const std::string& text, double ms)
{
    std::size_t from = t.bytes();
    auto start = Clock::now();
    while (ms_since(start) < ms) {
        std::size_t look = t.bytes() > from + text.size() ? t.bytes() - text.size() : from;
        if (!t.read_for(1))
            return false;
        if (t.output().find(text, look) != std::string::npos)
            return true;
        if (t.bytes() > (std::size_t(64) << 20)) { // endless output: keep memory bounded
            t.forget_output();
            from = 0;
        }
    }
    return false;
}

// Alt-B while the program writes without end: the time until the box
// shows, or lost when it has not shown after 10 s. Esc closes each box, and
// the output runs again for a while before the next press.
void measure_hotkey(Terminal& t, const Options& o)
{
    constexpr double LOST_MS = 10000;
    auto warm = Clock::now();
    while (ms_since(warm) < o.hotkey_start_ms && t.read_for(50))
        t.forget_output();
    std::vector<double> ms;
    int lost = 0;
    for (int i = 0; i < o.hotkey; ++i) {
        t.forget_output();
        auto sent = Clock::now();
        t.send("\x1b" "b");
        if (!read_until(t, o.box_text, LOST_MS)) {
            ++lost;
            continue;
        }
        ms.push_back(ms_since(sent));
        t.read_for(100);
        t.send("\x1b");
        auto after = Clock::now();
        while (ms_since(after) < 400 && t.read_for(50))
            t.forget_output();
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, std::size_t(q * double(ms.size())))]; };
    std::printf("hotkey_tries=%d\nhotkey_lost=%d\nhotkey_median_ms=%.1f\nhotkey_p95_ms=%.1f\nhotkey_max_ms=%.1f\n",
                o.hotkey, lost, at(0.5), at(0.95), ms.empty() ? 0.0 : ms.back());
}

void run_script(Terminal& t, const std::vector<Step>& steps, const Options& o)
{
    std::map<std::string, std::pair<std::size_t, int>> phases; // bytes, keys
    std::vector<std::string> order;
    std::string phase = "keys";
    std::size_t phase_start = t.bytes();
    int phase_keys = 0;
    auto close_phase = [&] {
        if (std::find(order.begin(), order.end(), phase) == order.end())
            order.push_back(phase);
        phases[phase].first += t.bytes() - phase_start;
        phases[phase].second += phase_keys;
        phase_start = t.bytes();
        phase_keys = 0;
    };
    for (const Step& s : steps) {
        if (s.kind == Step::Kind::Mark) {
            t.read_for(o.pace_ms);
            close_phase();
            phase = s.bytes;
        } else if (s.kind == Step::Kind::Wait) {
            t.read_for(s.ms);
        } else {
            t.send(s.bytes);
            ++phase_keys;
            t.read_for(o.pace_ms);
        }
    }
    t.read_for(o.pace_ms);
    close_phase();
    for (const std::string& p : order)
        std::printf("bytes_%s=%zu\nkeys_%s=%d\n", p.c_str(), phases[p].first, p.c_str(),
                    phases[p].second);
}

int drive(const Options& o)
{
    std::vector<Step> steps;
    if (!o.script.empty())
        steps = parse_script(o.script);
    Terminal t(o);
    t.start();
    bool interactive = !steps.empty() || o.echo > 0 || o.idle_seconds > 0;
    if (interactive) {
        double first = t.settle(o.settle_ms, o.start_ms);
        std::printf("first_screen_ms=%.1f\nbytes_first_screen=%zu\n", first, t.bytes());
        if (o.echo > 0)
            measure_echo(t, o);
        if (o.idle_seconds > 0)
            measure_idle(t, o);
        if (!o.quit.empty())
            t.send(o.quit);
        run_script(t, steps, o);
    }
    if (o.hotkey > 0) {
        measure_hotkey(t, o);
        kill(t.pid(), SIGHUP);
    }
    CpuSampler cpu(t.pid(), o.cpu_match, o.cpu_except);
    bool ended = t.finish(o.exit_timeout_ms, o.cpu_match.empty() ? std::function<void()>() : [&] { cpu.sample(); });
    std::size_t newlines = t.forgotten_newlines();
    for (char c : t.output())
        newlines += c == '\n';
    std::printf("bytes_total=%zu\nnewlines_total=%zu\ncpu_ms=%.2f\nrun_ms=%.2f\nexit_code=%d\nended=%s\n",
                t.total_bytes(), newlines, t.cpu_ms(), t.run_ms(), t.exit_code(), ended ? "yes" : "no");
    if (!o.cpu_match.empty())
        std::printf("matched_processes=%zu\nmatched_cpu_ms=%.1f\n", cpu.processes(), cpu.cpu_ms());
    if (!o.save_output.empty())
        std::ofstream(o.save_output, std::ios::binary) << t.output();
    return ended ? 0 : 3;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return drive(parse_args(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pty_drive: %s\n", e.what());
        return 2;
    }
}
