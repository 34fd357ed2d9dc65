// F10 against printers that do not simply take the text: one that stops
// reading (a FIFO whose reader waits) and spooler commands that fail. The
// status row must say what is going on, Escape must stop a printer that
// holds the editor up, and a command's own output must not reach the screen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "editor/commands.h"
#include "editor/screen.h"
#include "editor/state.h"
#include "platform/crt.h"
#include "platform/host/headless.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* WAITING_PREFIX = "Printing line ";

// A headless host that notes the status row each time the screen is shown,
// and types Escape once the printer has held a line up for a few showings.
class WatchingHost : public pc::HeadlessHost {
public:
    std::vector<std::string> shown; // status rows as shown, repeats dropped
    bool escape_when_held = false;
    std::optional<Clock::time_point> escape_typed_at;

    void present(pc::Machine& m) override
    {
        HeadlessHost::present(m);
        const std::string status = pc::screen_row(m, 24);
        if (shown.empty() || shown.back() != status)
            shown.push_back(status), same_ = 0;
        if (escape_when_held && status.starts_with(WAITING_PREFIX) && ++same_ == 3
            && !escape_typed_at) {
            type_text("\x1b");
            escape_typed_at = Clock::now();
        }
    }

private:
    int same_ = 0;
};

// Reads fd from another thread: not at all until `after`, then all of it
// until the writer closes, unless cancelled first.
class LateReader {
public:
    LateReader(int fd, std::chrono::milliseconds after)
        : thread_([this, fd, after] { run(fd, after); })
    {
    }
    ~LateReader() { finish(); }
    std::string finish()
    {
        cancelled_ = true;
        if (thread_.joinable())
            thread_.join();
        return got_;
    }

private:
    void run(int fd, std::chrono::milliseconds after)
    {
        const auto start = Clock::now();
        while (!cancelled_ && Clock::now() - start < after)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (cancelled_)
            return;
        ::fcntl(fd, F_SETFL, 0);
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            got_.append(buf, std::size_t(n));
    }

    std::atomic<bool> cancelled_{false};
    std::string got_;
    std::thread thread_;
};

// File descriptors 1 and 2 sent to a file for as long as it lives, to see
// what a printer command would have written over the screen.
class OutputCaught {
public:
    explicit OutputCaught(const fs::path& file)
        : out_(::dup(1)), err_(::dup(2)), file_(file)
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~OutputCaught() { put_back(); }
    std::string put_back()
    {
        if (out_ >= 0) {
            ::dup2(out_, 1);
            ::dup2(err_, 2);
            ::close(out_);
            ::close(err_);
            out_ = err_ = -1;
        }
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    int out_, err_;
    fs::path file_;
};

class PrintingScreen : public ::testing::Test {
protected:
    WatchingHost host;
    pc::FakeClock clock;
    pc::Machine m{host, clock};
    pc::Crt crt{m};
    orval::EditorState s;
    fs::path dir;

    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "orval-printing-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        s.FileName = "TEST.TXT";
        orval::set_edit_window(s, crt);
    }
    void TearDown() override
    {
        ::unsetenv("LPT1");
        fs::remove_all(dir);
    }

    // The bytes printing lines first..last sends.
    std::string job(int first, int last) const
    {
        std::string bytes;
        for (int i = first; i <= last; ++i)
            bytes += s.LineStore[std::size_t(i)] + "\r\n";
        return bytes;
    }
    std::string status() const
    {
        std::string t = pc::screen_row(m, 24);
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
};

TEST_F(PrintingScreen, APrinterThatStopsReadingShowsTheLineAndEscapeStopsIt)
{
    const fs::path fifo = dir / "printer";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096); // the printer's buffer fills soon
    ::setenv("LPT1", fifo.c_str(), 1);
    for (int i = 1; i <= 200; ++i)
        s.LineStore[std::size_t(i)] = "line " + std::to_string(i) + std::string(60, '.');

    // Should the printer hold on for ever, the reader gives in after 3 s.
    LateReader late(reader, std::chrono::milliseconds(3000));
    host.escape_when_held = true;
    host.type_text("Y");
    PrintCommand(s, crt);
    const auto returned = Clock::now();
    std::string received = late.finish();
    char buf[8192];
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;)
        received.append(buf, std::size_t(n));
    ::close(reader);

    // While the printer held line k up, the status row said so.
    int held = 0;
    for (const std::string& row : host.shown)
        if (row.starts_with(WAITING_PREFIX))
            held = std::atoi(row.c_str() + std::strlen(WAITING_PREFIX));
    ASSERT_GT(held, 1) << "no line was shown while the printer waited";
    ASSERT_LT(held, 200);
    EXPECT_EQ(host.shown.back().substr(0, 37),
              "Printing line " + std::to_string(held) + "   Press ESC to stop ");
    // Escape ended the job within a second, after the lines that went out.
    ASSERT_TRUE(host.escape_typed_at);
    EXPECT_LT(returned - *host.escape_typed_at, std::chrono::milliseconds(1000));
    EXPECT_EQ(received, job(1, held - 1));
    EXPECT_EQ(s.LastKey, 0);
}

TEST_F(PrintingScreen, EscapeStopsACommandThatTakesTheJobAndNeverEnds)
{
    ::setenv("LPT1", "|sleep 30", 1);
    s.LineStore[1] = "one line";
    host.escape_when_held = true;
    host.type_text("Y");
    const auto start = Clock::now();
    PrintCommand(s, crt);
    ASSERT_TRUE(host.escape_typed_at);
    EXPECT_LT(Clock::now() - *host.escape_typed_at, std::chrono::milliseconds(1000));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(5000));
    EXPECT_EQ(host.shown.back().substr(0, 36), "Printing line 1   Press ESC to stop ");
    EXPECT_EQ(clock.monotonic_ms(), 0u) << "no error message was shown";
}

struct FailingCommand {
    const char* lpt1;
    const char* status;
};

TEST_F(PrintingScreen, AFailingCommandIsReportedOnTheStatusRowNotOverTheScreen)
{
    const FailingCommand cases[] = {
        {"|echo request id is lp-1; echo 'lp: Error - no default destination available.' >&2;"
         " echo second line >&2; exit 1",
         "Printer error: lp: Error - no default destination available."},
        {"|exec no-such-spooler -o raw", "Printer error: sh: 1: exec: no-such-spooler: not found"},
        {"|cat >/dev/null; exit 2", "Printer error"},
    };
    for (const FailingCommand& c : cases) {
        SCOPED_TRACE(c.lpt1);
        ::setenv("LPT1", c.lpt1, 1);
        s.LineStore[1] = "some text";
        host.type_text("Y");
        OutputCaught caught(dir / "terminal");
        PrintCommand(s, crt);
        EXPECT_EQ(caught.put_back(), "");
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(s.LineStore[1], "some text");
    }
}

} // namespace
