// DOS files on the host: text line rules, name mapping with drives and
// case-blind lookup, directories, safe saves, output devices and the
// command interpreter. Each test runs in its own temporary directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/command.h"
#include "platform/dos.h"
#include "platform/host/headless.h"
#include "platform/machine.h"

namespace fs = std::filesystem;
namespace dos = pc::dos;

namespace {

std::string slurp(const fs::path& p)
{
    // Binary mode keeps CR LF and Ctrl-Z bytes exactly as stored.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void spit(const fs::path& p, const std::string& bytes)
{
    // Truncates any existing file. The temporary stream is flushed and closed at the end of the
    // statement, before the test goes on.
    std::ofstream(p, std::ios::binary) << bytes;
}

std::vector<uint8_t> bytes_of(const std::string& s)
{
    return {s.begin(), s.end()};
}

std::vector<std::string> entries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // Sorting makes comparisons independent of directory iteration order.
    std::sort(names.begin(), names.end());
    return names;
}

// A temporary directory as the current directory, with every DOS_DRIVE_x,
// LPT1 and SHELL variable cleared for the test and restored after it.
struct DosTest : ::testing::Test {
    fs::path dir;
    fs::path saved_cwd;
    // Holds only the variables that were set before the test, so TearDown restores exactly those
    // and leaves the rest unset.
    std::map<std::string, std::string> saved_env;

    void SetUp() override
    {
        // mkdtemp rewrites the X's in place, hence tmpl.data(). canonical resolves any links in
        // the temp path so that it compares equal to the paths dos::resolve returns.
        std::string tmpl = (fs::temp_directory_path() / "dos_test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = fs::canonical(tmpl);
        saved_cwd = fs::current_path();
        fs::current_path(dir);
        // These variables are cleared so that the host's own drive mappings, printer and shell
        // cannot change the results.
        std::vector<std::string> names{"LPT1", "SHELL"};
        for (char d = 'A'; d <= 'Z'; ++d)
            names.push_back(std::string("DOS_DRIVE_") + d);
        for (const auto& n : names) {
            if (const char* v = std::getenv(n.c_str()))
                saved_env[n] = v;
            ::unsetenv(n.c_str());
        }
    }

    void TearDown() override
    {
        fs::current_path(saved_cwd);
        std::error_code ec;
        // Owner permissions are restored first, because tests leave a 0555 directory and read-only
        // files that remove_all could not delete. The error_code overloads keep cleanup from
        // throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        for (const auto& e : fs::recursive_directory_iterator(dir, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
        ::unsetenv("LPT1");
        ::unsetenv("SHELL");
        for (char d = 'A'; d <= 'Z'; ++d)
            ::unsetenv((std::string("DOS_DRIVE_") + d).c_str());
        for (const auto& [n, v] : saved_env)
            ::setenv(n.c_str(), v.c_str(), 1);
    }
};

// ---- Text lines --------------------------------------------------------

TEST(TextRulesTest, BytesToLines)
{
    // The cases show the line rules. CR, LF and CR LF each end a line. Ctrl-Z ends the input.
    // Bytes past max_len are dropped up to the next line end. A final line end adds no empty line.
    // Other control bytes, NUL included, are kept.
    struct Case {
        std::string bytes;
        std::size_t max_len;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 79, {}},
        {"abc", 79, {"abc"}},
        {"a\r\nb\r\n", 79, {"a", "b"}},
        {"a\rb", 79, {"a", "b"}},                       // CR alone ends a line
        {"a\nb\n", 79, {"a", "b"}},                      // so does a lone LF
        {"a\r\r\nb", 79, {"a", "", "b"}},                // only one LF is skipped
        {"a\n\rb", 79, {"a", "", "b"}},                  // LF CR is two ends
        {"\r\n", 79, {""}},
        {"\r\n\r\n", 79, {"", ""}},
        {"ab\x1A" "cd\r\n", 79, {"ab"}},                 // Ctrl-Z ends the file
        {"ab\r\n\x1A\r\nmore\r\n", 79, {"ab"}},
        {"\x1A" "abc", 79, {}},
        {"abcdef\r\nxy", 3, {"abc", "xy"}},              // rest of a long line skipped
        {"abcdef\rxy\r\n", 3, {"abc", "xy"}},
        {"abc\r\n", 0, {""}},
        {std::string("a\tb\x01\x00\x7F" "c\r\n", 9), 79, {std::string("a\tb\x01\x00\x7F" "c", 7)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos::split_text(c.bytes, c.max_len), c.lines) << "input " << testing::PrintToString(c.bytes);
}

TEST(TextRulesTest, JoinEndsEveryLineWithCrLfAndSplitsBack)
{
    std::vector<std::string> lines{"first", "", "\tthird"};
    EXPECT_EQ(dos::join_text(lines), "first\r\n\r\n\tthird\r\n");
    // The round trip holds because join ends every line with CR LF and split adds no line after
    // the last end.
    EXPECT_EQ(dos::split_text(dos::join_text(lines), 79), lines);
    EXPECT_EQ(dos::join_text({}), "");
}

TEST_F(DosTest, TextReaderReadsLinesUntilCtrlZ)
{
    // read_line(6) cuts "two is long" to "two is". The Ctrl-Z after "three\r" ends the file, so
    // "gone" is never returned.
    spit(dir / "notes.txt", "one\r\ntwo is long\nthree\r\x1Agone\r\n");
    dos::TextReader r;
    ASSERT_TRUE(r.open("NOTES.TXT"));
    std::vector<std::string> got;
    while (!r.eof())
        got.push_back(r.read_line(6));
    EXPECT_EQ(got, (std::vector<std::string>{"one", "two is", "three"}));
    // Reading past the end returns an empty string.
    EXPECT_EQ(r.read_line(6), "");
    EXPECT_FALSE(r.open("missing.txt"));
    // A failed open leaves the reader at eof, so a read loop ends at once.
    EXPECT_TRUE(r.eof());
}

// ---- Names -------------------------------------------------------------

TEST_F(DosTest, NamesFindExistingComponentsWithoutRegardToCase)
{
    fs::create_directory(dir / "Data");
    spit(dir / "Data" / "Recur.dat", "x");
    // Backslashes, slashes, doubled separators, "." and "..", and a drive letter for the current
    // drive all resolve. Each component is matched case-blind against what is on disk.
    for (const char* name : {"data\\RECUR.DAT", "DATA/recur.dat", "Data\\\\Recur.dat", ".\\data\\..\\Data\\recur.DAT",
                             "c:data\\recur.dat"})
        EXPECT_EQ(dos::resolve(name), dir / "Data" / "Recur.dat") << name;
    // A host path is accepted as it is, with DOS separators too.
    std::string host = dir.string() + "\\DATA\\RECUR.DAT";
    EXPECT_EQ(dos::resolve(host), dir / "Data" / "Recur.dat");
    // A new last component keeps the name as given.
    EXPECT_EQ(dos::resolve("DATA\\New.Txt"), dir / "Data" / "New.Txt");
    // A missing directory on the way is no path at all.
    EXPECT_EQ(dos::resolve("nodir\\x.dat"), std::nullopt);
    // A path that uses a file as a directory does not resolve.
    EXPECT_EQ(dos::resolve("data\\recur.dat\\x"), std::nullopt);
    EXPECT_EQ(dos::resolve(""), std::nullopt);
}

TEST_F(DosTest, ExactNameWinsOverOtherCases)
{
    spit(dir / "ALARM.DAT", "upper");
    spit(dir / "alarm.dat", "lower");
    EXPECT_EQ(dos::resolve("alarm.dat"), dir / "alarm.dat");
    EXPECT_EQ(dos::resolve("ALARM.DAT"), dir / "ALARM.DAT");
    // With no exact match, "ALARM.DAT" beats "alarm.dat" because uppercase letters sort before
    // lowercase in byte order.
    EXPECT_EQ(dos::resolve("Alarm.Dat"), dir / "ALARM.DAT"); // first in sorted order
}

TEST_F(DosTest, DriveLettersMapThroughTheEnvironment)
{
    fs::create_directories(dir / "q" / "Quillon");
    // Unset: the current drive (C when none is mapped) is the host's root,
    // any other drive is refused.
    EXPECT_EQ(dos::resolve("C:\\"), fs::path("/"));
    EXPECT_EQ(dos::resolve("c:" + dir.string()), dir);
    EXPECT_EQ(dos::resolve("A:\\X.DAT"), std::nullopt);

    ::setenv("DOS_DRIVE_Q", (dir / "q").c_str(), 1);
    EXPECT_EQ(dos::resolve("Q:\\QUILLON\\RECUR.DAT"), dir / "q" / "Quillon" / "RECUR.DAT");
    EXPECT_EQ(dos::resolve("q:/quillon"), dir / "q" / "Quillon");
    EXPECT_EQ(dos::resolve("Q:quillon"), dir / "q" / "Quillon");

    // Inside a mapped drive, that drive is current: C: unset is refused.
    fs::current_path(dir / "q" / "Quillon");
    EXPECT_EQ(dos::resolve("C:\\X"), std::nullopt);
    EXPECT_EQ(dos::resolve("Q:x.dat"), dir / "q" / "Quillon" / "x.dat");
}

// ---- Directories and files ---------------------------------------------

TEST_F(DosTest, DirectoriesAreMadeChangedAndReported)
{
    EXPECT_TRUE(dos::make_dir("U-Z"));
    // make_dir fails when the name already exists in any case, or when a parent directory is
    // missing.
    EXPECT_FALSE(dos::make_dir("u-z")); // exists already, whatever the case
    EXPECT_FALSE(dos::make_dir("no\\such\\dir"));
    EXPECT_TRUE(dos::change_dir("u-z"));
    // current_dir reports the case on disk, "U-Z", although change_dir was given "u-z".
    EXPECT_EQ(dos::current_dir(), (dir / "U-Z").string());
    EXPECT_TRUE(dos::change_dir(".."));
    EXPECT_EQ(dos::current_dir(), dir.string());
    EXPECT_FALSE(dos::change_dir("missing"));
    EXPECT_EQ(dos::current_dir(), dir.string());
}

TEST_F(DosTest, FilesExistReadAndRemoveWithoutRegardToCase)
{
    spit(dir / "recur.dat", std::string("a\0b", 3));
    fs::create_directory(dir / "Sub");
    EXPECT_TRUE(dos::file_exists("RECUR.DAT"));
    // A directory does not count as a file for file_exists, read_bytes or remove_file.
    EXPECT_FALSE(dos::file_exists("SUB"));
    EXPECT_FALSE(dos::file_exists("GROUP.DAT"));
    EXPECT_EQ(dos::read_bytes("Recur.Dat", 100), (std::vector<uint8_t>{'a', 0, 'b'}));
    // read_bytes stops at the limit and returns NUL bytes like any others.
    EXPECT_EQ(dos::read_bytes("Recur.Dat", 2), (std::vector<uint8_t>{'a', 0}));
    EXPECT_EQ(dos::read_bytes("GROUP.DAT", 100), std::nullopt);
    EXPECT_EQ(dos::read_bytes("SUB", 100), std::nullopt);

    // Result codes: 2 for a missing file, 3 for a missing directory on the way, 5 for a directory,
    // and 0 for success.
    EXPECT_EQ(dos::remove_file("GROUP.DAT"), 2);
    EXPECT_EQ(dos::remove_file("nodir\\GROUP.DAT"), 3);
    EXPECT_EQ(dos::remove_file("sub"), 5);
    EXPECT_EQ(dos::remove_file("RECUR.DAT"), 0);
    EXPECT_FALSE(fs::exists(dir / "recur.dat"));
}

// ---- Safe saves ----------------------------------------------------------

TEST_F(DosTest, SafeSaveReplacesTheFoundFileAndKeepsItsMode)
{
    spit(dir / "recur.dat", "old contents");
    fs::permissions(dir / "recur.dat", fs::perms(0640));
    // The save finds "recur.dat" case-blind and replaces that file instead of creating a new
    // "RECUR.DAT". Its 0640 mode survives.
    EXPECT_EQ(dos::write_bytes_safely("RECUR.DAT", bytes_of("new")), 0);
    EXPECT_EQ(slurp(dir / "recur.dat"), "new");
    EXPECT_EQ(fs::status(dir / "recur.dat").permissions(), fs::perms(0640));
    // Only the one file remains: no second case variant and no temporary file.
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"recur.dat"})); // no copy, no temp left
}

TEST_F(DosTest, SafeSaveCreatesANewFileWithTheUsualMode)
{
    // Fixing the umask makes the expected 0644 independent of the runner's umask. It is restored
    // before the checks.
    mode_t old_mask = ::umask(022);
    int code = dos::write_bytes_safely("New.Dat", {});
    ::umask(old_mask);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(fs::exists(dir / "New.Dat"));
    EXPECT_EQ(fs::file_size(dir / "New.Dat"), 0u);
    EXPECT_EQ(fs::status(dir / "New.Dat").permissions(), fs::perms(0644));
}

TEST_F(DosTest, SafeSaveFollowsASymlinkToItsFile)
{
    spit(dir / "real.dat", "old");
    fs::create_symlink(dir / "real.dat", dir / "link.dat");
    // The link itself stays a link, and its target receives the new bytes.
    EXPECT_EQ(dos::write_bytes_safely("LINK.DAT", bytes_of("new")), 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.dat"));
    EXPECT_EQ(slurp(dir / "real.dat"), "new");
}

TEST_F(DosTest, FailedSaveLeavesNothingBehind)
{
    EXPECT_EQ(dos::write_bytes_safely("nodir\\x.dat", bytes_of("x")), 3);
    fs::create_directory(dir / "sub");
    EXPECT_EQ(dos::write_bytes_safely("SUB", bytes_of("x")), 5);
    // Both failures, code 3 for a missing directory and 5 for a directory name, create nothing,
    // not even inside "sub".
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"sub"}));
    EXPECT_TRUE(fs::is_empty(dir / "sub"));
}

TEST_F(DosTest, FailedSaveKeepsTheOldFileWhole)
{
    // Root ignores mode bits, so the writes would succeed and the test would prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    fs::create_directory(dir / "ro");
    spit(dir / "ro" / "alarm.dat", "old alarms");
    spit(dir / "locked.dat", "locked");
    fs::permissions(dir / "locked.dat", fs::perms(0444));
    // The 0555 directory allows no new file beside alarm.dat, and the 0444 file cannot be written.
    // Each save fails with 5 and leaves the old bytes and directory listing as they were.
    fs::permissions(dir / "ro", fs::perms(0555));

    EXPECT_EQ(dos::write_bytes_safely("RO\\ALARM.DAT", bytes_of("new")), 5);
    EXPECT_EQ(slurp(dir / "ro" / "alarm.dat"), "old alarms");
    EXPECT_EQ(entries(dir / "ro"), (std::vector<std::string>{"alarm.dat"}));

    EXPECT_EQ(dos::write_bytes_safely("LOCKED.DAT", bytes_of("new")), 5);
    EXPECT_EQ(slurp(dir / "locked.dat"), "locked");
}

// ---- Output channels -----------------------------------------------------

TEST_F(DosTest, FileChannelCreatesOrAppends)
{
    dos::OutputChannel out;
    // Writing to a channel that is not open gives 103.
    EXPECT_EQ(out.write("x"), 103); // not open
    ASSERT_EQ(out.open("Report.Txt"), 0);
    EXPECT_EQ(out.write("one\r\n"), 0);
    EXPECT_EQ(out.close(), 0);
    // Passing true appends. The case-blind lookup finds the same "Report.Txt".
    ASSERT_EQ(out.open("REPORT.TXT", true), 0);
    EXPECT_EQ(out.write("two\r\n"), 0);
    EXPECT_EQ(out.close(), 0);
    EXPECT_EQ(slurp(dir / "Report.Txt"), "one\r\ntwo\r\n");
    ASSERT_EQ(out.open("report.txt"), 0); // a plain open starts afresh
    EXPECT_EQ(out.close(), 0);
    EXPECT_EQ(slurp(dir / "Report.Txt"), "");
    // A missing directory gives 3, and the failed open leaves the channel closed.
    EXPECT_EQ(out.open("nodir\\x.txt"), 3);
    EXPECT_FALSE(out.is_open());
}

TEST_F(DosTest, ConsoleIsASinkWhateverItsSpelling)
{
    // CON, in any case and with or without a colon, opens a sink. Writes succeed and no file is
    // created.
    for (const char* name : {"CON", "con", "Con:"}) {
        dos::OutputChannel out;
        ASSERT_EQ(out.open(name), 0) << name;
        EXPECT_TRUE(out.is_open());
        EXPECT_EQ(out.write("hello"), 0);
        EXPECT_EQ(out.close(), 0);
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(DosTest, PrinterAppendsToTheFileNamedByLpt1)
{
    // The printer file is appended to, not truncated, so the earlier job and its form feed stay.
    spit(dir / "printer.out", "earlier job\f");
    ::setenv("LPT1", (dir / "printer.out").c_str(), 1);
    for (const char* name : {"LPT1", "lpt1:"}) {
        dos::OutputChannel out;
        ASSERT_EQ(out.open(name), 0) << name;
        EXPECT_EQ(out.write(std::string(name) + "\r\n"), 0);
        EXPECT_EQ(out.close(), 0);
    }
    EXPECT_EQ(slurp(dir / "printer.out"), "earlier job\fLPT1\r\nlpt1:\r\n");
}

TEST_F(DosTest, PrinterPipesToACommand)
{
    ::setenv("LPT1", ("|cat > '" + (dir / "piped.out").string() + "'").c_str(), 1);
    dos::OutputChannel out;
    ASSERT_EQ(out.open("LPT1"), 0);
    EXPECT_EQ(out.write("page\f"), 0);
    EXPECT_EQ(out.close(), 0);
    EXPECT_EQ(slurp(dir / "piped.out"), "page\f");
}

TEST_F(DosTest, PrinterCommandThatFailsIsReportedNotFatal)
{
    ::setenv("LPT1", "|exit 3", 1);
    dos::OutputChannel out;
    ASSERT_EQ(out.open("LPT1"), 0);
    // The reader is gone: a large write meets a broken pipe, which must not
    // end the test program.
    int write_code = out.write(std::string(1 << 20, 'x'));
    // close reports 160 for the failing command. The earlier write may already see 160 or may have
    // succeeded, so either result is accepted.
    int close_code = out.close();
    EXPECT_EQ(close_code, 160);
    EXPECT_TRUE(write_code == 0 || write_code == 160);
}

TEST_F(DosTest, OutsideNamesNeverBecomeCommands)
{
    dos::OutputChannel out;
    // A name given to open that starts with '|' is taken as a file name, and a file with exactly
    // that name is created.
    ASSERT_EQ(out.open("|touch pwned"), 0);
    EXPECT_EQ(out.close(), 0);
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"|touch pwned"}));
}

// ---- Command interpreter -------------------------------------------------

struct RunCommandTest : DosTest {
    // The host counts suspends, which shows the terminal being handed to the child around each
    // run.
    pc::HeadlessHost host;
    pc::FakeClock clock;
    pc::Machine m{host, clock};
};

TEST_F(RunCommandTest, RunsTheLineAsOneShellArgument)
{
    // The whole line reaches the shell as one argument, so quoting, redirection and ';' all work.
    // The shell's exit status, here 7, is returned, and the host is suspended once.
    EXPECT_EQ(dos::run_command(m, "printf '%s;%s' \"a b\" c > out.txt; exit 7"), 7);
    EXPECT_EQ(slurp(dir / "out.txt"), "a b;c");
    EXPECT_EQ(host.suspends(), 1);
}

TEST_F(RunCommandTest, UsesShellFromTheEnvironment)
{
    // The script records its first two arguments, which shows the shell is called as $SHELL -c
    // followed by the line.
    spit(dir / "myshell", "#!/bin/sh\necho \"$1|$2\" > shell.out\nexit 4\n");
    fs::permissions(dir / "myshell", fs::perms(0755));
    ::setenv("SHELL", (dir / "myshell").c_str(), 1);
    EXPECT_EQ(dos::run_command(m, "dir *.*"), 4);
    EXPECT_EQ(slurp(dir / "shell.out"), "-c|dir *.*\n");
}

TEST_F(RunCommandTest, AShellThatCannotStartGivesMinusOne)
{
    ::setenv("SHELL", (dir / "no-such-shell").c_str(), 1);
    // A shell that cannot be executed gives -1.
    EXPECT_EQ(dos::run_command(m, "true"), -1);
    EXPECT_EQ(host.suspends(), 1); // the terminal was handed over and back
}

} // namespace
