// The whole editor from its entry: leaving at once, and a save that fails
// after editing, which keeps the text in the recovery file.
#include "file_fixture.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "odd_files.h"

#include "editor/recovery.h"
#include "editor/startup.h"
#include "platform/runtime.h"

using namespace orval;

using EditorMainScreen = FileScreen;

TEST_F(EditorMainScreen, EnterAtTheFirstQuestionEndsWithCodeZero)
{
    text("\r");
    EXPECT_EQ(EditorMain(m, {}), 0);
    EXPECT_EQ(pc::screen_dump(m).find_first_not_of(" \n"), std::string::npos);
}

TEST_F(EditorMainScreen, FailedSaveKeepsTheTextInTheRecoveryFile)
{
    write_file("NOTE.TXT", "hello\r\nworld\r\n");
    text("X");
    key(keys::F6);
    text("yn");                 // save it? save as NOTE.TXT? no:
    text("nodir\\out.txt\r");   // a directory that does not exist
    try {
        EditorMain(m, {"note.txt"});
        FAIL() << "the save went through";
    } catch (const pc::RuntimeError& e) {
        EXPECT_EQ(e.code(), pc::err::PATH_NOT_FOUND);
    }
    EXPECT_EQ(read_file("NOTE.TXT"), "hello\r\nworld\r\n");
    EXPECT_EQ(read_file("NOTE.TXT.SAV"), "Xello\r\nworld\r\n");
    testing::internal::CaptureStderr();
    m.run_exit_chain();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "orval: the text being edited was saved in " + (dir / "NOTE.TXT.SAV").string() + "\n");
}

namespace {

// A save that fails as the user meets it; the text goes to the first
// folder that takes it.
struct PlaceCase {
    const char* what;
    bool start_writable, home_writable, tmpdir_writable;
    const char* expected; // the folder of the recovery file
};

// Makes folder, writable by the test's runner or not.
void make_folder(const std::filesystem::path& folder, bool writable)
{
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, writable ? std::filesystem::perms(0777)
                                                  : std::filesystem::perms(0555));
}

} // namespace

// A writable file in a folder the user cannot write: the save fails (no
// new file can go beside the old one) with run-time error 5.
TEST_F(EditorMainScreen, ASaveRefusedByItsFolderKeepsTheTextInTheFirstPlaceThatTakesIt)
{
    const std::string name = "R" + std::to_string(::getpid() % 1000000) + ".TXT";
    const PlaceCase cases[] = {
        {"start folder", true, true, true, "start"},
        {"home", false, true, true, "home"},
        {"temporary folder", false, false, true, "tmpdir"},
        {"/tmp", false, false, false, "/tmp"},
    };
    std::filesystem::permissions(dir, std::filesystem::perms(0755));
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* folder : {"ro", "start", "home", "tmpdir"}) {
            if (std::filesystem::exists(dir / folder))
                std::filesystem::permissions(dir / folder, std::filesystem::perms(0777));
            std::filesystem::remove_all(dir / folder);
        }
        make_folder(dir / "ro", true);
        write_file(std::filesystem::path("ro") / name, "hello\r\nworld\r\n");
        std::filesystem::permissions(dir / "ro" / name, std::filesystem::perms(0666));
        make_folder(dir / "ro", false);
        make_folder(dir / "start", c.start_writable);
        make_folder(dir / "home", c.home_writable);
        make_folder(dir / "tmpdir", c.tmpdir_writable);
        const std::filesystem::path expected =
            (c.expected[0] == '/' ? std::filesystem::path(c.expected) : dir / c.expected) / (name + ".SAV");
        std::filesystem::remove(expected);

        const auto body = [&] {
            text("X");
            key(keys::F6);
            text("yy"); // save it? save as the same name?
            ::setenv("HOME", (dir / "home").c_str(), 1);
            ::setenv("TMPDIR", (dir / "tmpdir").c_str(), 1);
            std::filesystem::current_path(dir / "start");
            try {
                EditorMain(m, {(dir / "ro" / name).string()});
                return 1; // saved after all
            } catch (const pc::RuntimeError& e) {
                if (e.code() != pc::err::ACCESS_DENIED)
                    return 2;
            }
            std::ifstream in(expected, std::ios::binary);
            const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (kept != "Xello\r\nworld\r\n")
                return 3;
            if (std::filesystem::status(expected).permissions() != std::filesystem::perms(0600))
                return 4;
            testing::internal::CaptureStderr();
            m.run_exit_chain();
            const std::string said = testing::internal::GetCapturedStderr();
            return said == "orval: the text being edited was saved in " + expected.string() + "\n" ? 0 : 5;
        };
        // Root may write anywhere: the user who meets the refusal is another.
        const int result = odd_files::can_be_other_users() ? odd_files::as_user(odd_files::OTHER_USER, body)
                                                           : odd_files::in_child(body);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(read_file(std::filesystem::path("ro") / name), "hello\r\nworld\r\n");
        if (c.expected[0] == '/')
            std::filesystem::remove(expected);
    }
    for (const char* folder : {"ro", "start", "home", "tmpdir"})
        std::filesystem::permissions(dir / folder, std::filesystem::perms(0777));
}

namespace {

// A folder of its own for this process only: a tmpfs of size bytes at
// folder, in a private mount namespace. false when that cannot be had.
bool private_small_disk(const std::filesystem::path& folder, const char* size)
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
           && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size) == 0;
}

// Fills the disk of folder to the last byte.
void fill_disk(const std::filesystem::path& folder)
{
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}

} // namespace

// Two ways a save's writes fail: a full disk, and a write beyond the
// user's file-size limit (run-time error 101 both). On a full disk the
// file's own folder cannot take the recovery file either.
TEST_F(EditorMainScreen, AWriteFailureDuringTheSaveKeepsTheText)
{
    struct Case {
        const char* what;
        bool full_disk;
        const char* kept_in;
    };
    const Case cases[] = {{"full disk", true, "start"}, {"file-size limit", false, "data"}};
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "start");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto body = [&] {
            if (c.full_disk && !private_small_disk(dir / "data", "size=64k"))
                return 77;
            // RECUR.DAT itself is small; RECUR.DAI is 1000 bytes.
            write_file("data/RECUR.DAT", "hello\r\nworld\r\n");
            if (c.full_disk) {
                fill_disk(dir / "data");
            } else {
                InstallRecoverySignals(); // as ORVAL's main does
                const rlimit limit{500, 500};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            text("X");
            key(keys::F6);
            text("yy");
            std::filesystem::current_path(dir / "start");
            try {
                EditorMain(m, {(dir / "data" / "RECUR.DAT").string()});
                return 1;
            } catch (const pc::RuntimeError& e) {
                if (e.code() != pc::err::DISK_WRITE)
                    return 2;
            }
            std::ifstream in(dir / c.kept_in / "RECUR.DAT.SAV", std::ios::binary);
            const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            return kept == "Xello\r\nworld\r\n" ? 0 : 3;
        };
        const int result = odd_files::in_child(body);
        if (result == 77) {
            std::cout << "[ SKIPPED  ] no small disk of our own can be mounted here\n";
            continue;
        }
        EXPECT_EQ(result, 0);
        std::filesystem::remove_all(dir / "data");
        std::filesystem::create_directories(dir / "data");
    }
}
