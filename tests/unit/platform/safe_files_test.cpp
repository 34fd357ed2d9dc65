// Safe files: odd files never opened for reading, huge texts streamed,
// links followed on replacement only when the user or root owns them, and
// the folder lock that makes one save wait for another.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "odd_files.h"
#include "platform/dos.h"
#include "platform/safe_files.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;
using namespace pc;

namespace {

class SafeFiles : public ::testing::Test {
protected:
    // dir is a reference into scratch and is declared after it, so scratch is built first and the
    // reference is valid.
    test_support::ScratchDir scratch;
    const fs::path& dir = scratch.path();

    static void spit(const fs::path& p, const std::string& bytes)
    {
        // Written through a temporary stream in binary mode, so the bytes are not translated and
        // the file is closed at the end of the statement.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string slurp(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::vector<std::string> read_all(dos::TextReader& r, std::size_t max_len)
    {
        std::vector<std::string> lines;
        // Reads until eof, cutting each line at max_len, for comparison with split_text.
        while (!r.eof())
            lines.push_back(r.read_line(max_len));
        return lines;
    }
};

std::vector<uint8_t> bytes_of(const std::string& s)
{
    return {s.begin(), s.end()};
}

} // namespace

TEST_F(SafeFiles, OddFilesAreNeverOpenedForReading)
{
    const odd_files::Watchdog watchdog; // a FIFO's open or read would wait for ever
    for (odd_files::Kind k : odd_files::ALL) {
        SCOPED_TRACE(odd_files::name(k));
        fs::remove_all(dir / "ODD.DAT");
        odd_files::make(dir / "ODD.DAT", k);
        // Opening for reading and opening for read-write must both report NOT_REGULAR for every
        // kind. A reader whose open failed must also report eof.
        EXPECT_EQ(files::open_regular(dir / "ODD.DAT").error, files::NOT_REGULAR);
        EXPECT_EQ(files::open_regular(dir / "ODD.DAT", files::Access::ReadWrite).error, files::NOT_REGULAR);
        EXPECT_EQ(dos::read_bytes("odd.dat", 100), std::nullopt);
        dos::TextReader r;
        EXPECT_FALSE(r.open("odd.dat"));
        EXPECT_TRUE(r.eof());
    }
}

TEST_F(SafeFiles, OddFilesAreNeverReplaced)
{
    for (odd_files::Kind k : odd_files::ALL) {
        SCOPED_TRACE(odd_files::name(k));
        fs::remove_all(dir / "ODD.DAT");
        odd_files::make(dir / "ODD.DAT", k);
        const fs::file_type before = fs::symlink_status(dir / "ODD.DAT").type();
        // The save must fail with 5, the number EACCES and EPERM map to above. The entry must keep
        // its type, and the folder's first entry must still be ODD.DAT.
        EXPECT_EQ(dos::write_bytes_safely("ODD.DAT", bytes_of("new")), 5);
        EXPECT_EQ(fs::symlink_status(dir / "ODD.DAT").type(), before);
        EXPECT_EQ(fs::directory_iterator(dir)->path().filename(), "ODD.DAT"); // no temporary left
    }
}

TEST_F(SafeFiles, AHugeTextCostsOnlyTheLinesRead)
{
    std::string head;
    for (int i = 1; i <= 1000; ++i)
        head += "line " + std::to_string(i) + "\r\n";
    odd_files::make_huge(dir / "BIG.TXT", head);
    std::string last;
    // The work runs through cost_of. Exit code 3 means the open failed and 4 means the 661st line
    // was wrong, and either shows up as a negative time.
    const odd_files::Cost cost = odd_files::cost_of([&] {
        dos::TextReader r;
        if (!r.open("BIG.TXT"))
            std::_Exit(3);
        for (int i = 1; i <= 661 && !r.eof(); ++i)
            last = r.read_line(79);
        if (last != "line 661")
            std::_Exit(4);
    });
    ASSERT_GE(cost.seconds, 0) << "the child failed";
    EXPECT_LT(cost.seconds, 1.0);
    EXPECT_LT(cost.peak_growth_kb, 16 * 1024);
}

TEST_F(SafeFiles, LinesAcrossReadBlocksFollowTheTextRules)
{
    // Line ends, Ctrl-Z and over-long lines placed around the boundaries
    // of any read block size up to a few hundred KB.
    for (std::size_t at : {65535u, 65536u, 262143u, 262144u, 262145u, 524288u}) {
        for (const char* tail : {"\r\nnext\r\n", "\nnext", "\x1Agone\r\n", "\r", "\r\n\x1A"}) {
            // "first\r\n" is 7 bytes, so the run of at-7 x's puts the tail starting exactly at
            // offset at, for example at byte 65536. The streamed lines must match split_text
            // working on the whole buffer at once.
            const std::string bytes = "first\r\n" + std::string(at - 7, 'x') + tail + "end";
            SCOPED_TRACE(testing::Message() << at << " " << testing::PrintToString(std::string(tail)));
            spit(dir / "T.TXT", bytes);
            dos::TextReader r;
            ASSERT_TRUE(r.open("T.TXT"));
            EXPECT_EQ(read_all(r, 79), dos::split_text(bytes, 79));
        }
    }
}

// ---- Replacing files through links -------------------------------------

namespace {

struct LinkCase {
    uid_t runner;     // who saves
    uid_t link_owner; // who made the link
    bool followed;
};

// 0 when the save did as the case says; else a number that says what went wrong.
int save_through_link(const fs::path& dir, const LinkCase& c)
{
    // Returns 1 if the save itself failed. It returns 2 if a followed link was replaced or its
    // target not written. It returns 3 if a refused link was not turned into a regular file
    // holding "new" while the target kept "old".
    if (dos::write_bytes_safely((dir / "LINK.DAT").string(), bytes_of("new")) != 0)
        return 1;
    std::ifstream in(dir / "victim");
    const std::string victim{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (c.followed)
        return fs::is_symlink(dir / "LINK.DAT") && victim == "new" ? 0 : 2;
    std::ifstream saved(dir / "LINK.DAT");
    const std::string got{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()};
    return !fs::is_symlink(dir / "LINK.DAT") && victim == "old" && got == "new" ? 0 : 3;
}

} // namespace

TEST_F(SafeFiles, LinksAreFollowedOnlyWhenTheirOwnerIsTheUserOrRoot)
{
    // lchown to another owner needs root, so without it the cases cannot be set up.
    if (!odd_files::can_be_other_users())
        GTEST_SKIP() << "links of other users can only be made as root";
    using odd_files::OTHER_USER;
    using odd_files::THIRD_USER;
    const LinkCase cases[] = {
        {0, 0, true},                   // root's own link
        {0, OTHER_USER, false},         // planted for root in a shared folder
        {OTHER_USER, OTHER_USER, true}, // an ordinary user's own link
        {OTHER_USER, 0, true},          // a link the administrator made
        {OTHER_USER, THIRD_USER, false},
    };
    // The folder and target are writable by all, so a refusal can only come from the link's owner
    // and not from permissions.
    fs::permissions(dir, fs::perms::all); // every user may write here
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "run by " << c.runner << ", link of " << c.link_owner);
        fs::remove(dir / "LINK.DAT");
        spit(dir / "victim", "old");
        fs::permissions(dir / "victim", fs::perms(0666)); // the runner could write it
        fs::create_symlink(dir / "victim", dir / "LINK.DAT");
        // lchown changes the owner of the link itself, not of the file it points to.
        ASSERT_EQ(::lchown((dir / "LINK.DAT").c_str(), c.link_owner, c.link_owner), 0);
        const auto save = [&] { return save_through_link(dir, c); };
        // Root's cases run in this process, and the others are run through as_user with the
        // runner's uid.
        EXPECT_EQ(c.runner == 0 ? save() : odd_files::as_user(c.runner, save), 0);
    }
}

TEST_F(SafeFiles, NewFilesAreNeverCreatedThroughALink)
{
    fs::create_symlink(dir / "target", dir / "NEW.DAT");
    // The link dangles, yet creation must fail with EEXIST and must not create the target through
    // it.
    files::Opened o = files::create_new(dir / "NEW.DAT", 0600);
    EXPECT_FALSE(o.fd.valid());
    EXPECT_EQ(o.error, EEXIST);
    EXPECT_FALSE(fs::exists(dir / "target"));
}

TEST_F(SafeFiles, ASecondLockOnAFolderWaitsForTheFirst)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    // The child holds the lock for about 300 ms and signals over the pipe once it has it. It ends
    // with _exit so the parent's test teardown does not run in it.
    if (holder == 0) {
        const files::FolderLocks lock({dir});
        (void)!::write(ready[1], "x", 1);
        ::usleep(300 * 1000);
        ::_exit(0);
    }
    char c;
    // Waiting for the signal ensures the child holds the lock before the timer starts.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const auto t0 = std::chrono::steady_clock::now();
    {
        // The same folder named twice must be locked once; a second lock on it from this process
        // could wait on itself.
        const files::FolderLocks lock({dir, dir / "."}); // one folder, named twice
        EXPECT_EQ(lock.held(), 1u);
    }
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - t0;
    // More than 0.2 s of the child's 300 ms hold means this lock waited for the other.
    EXPECT_GT(waited.count(), 0.2);
    int status = 0;
    ::waitpid(holder, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}
