// The recovery file: its place and name, its lines, and the hangup and
// termination handlers that write it before the editor ends.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "editor/recovery.h"

using namespace orval;

namespace {

class Recovery : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::filesystem::path old_cwd;
    EditorState s;

    void SetUp() override
    {
        old_cwd = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "orval-rec-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so pattern then names the new folder.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        std::filesystem::current_path(dir);
        s.StartDir = dir.string();
        s.LineStore[1] = "first";
        s.LineStore[3] = "third";
        s.CurLine = 2;
        s.WorkLine = "typed, not yet stored";
        s.FullScreen = true;
    }
    void TearDown() override
    {
        // The old folder is restored before the temporary one is removed.
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }
    std::string read(const std::filesystem::path& p) const
    {
        // Reading in binary mode keeps the CR LF pairs, so the text can be compared byte for byte.
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

const char* const EXPECTED = "first\r\ntyped, not yet stored\r\nthird\r\n";

} // namespace

TEST_F(Recovery, PlacesBesideTheFileThenStartFolderHomeTmpdirAndTmp)
{
    std::filesystem::create_directories(dir / "letters");
    std::filesystem::create_directories(dir / "start");
    // LETTERS\MAY.DOC is matched to the existing lower-case letters/may.doc under the current
    // folder, and the .SAV name takes that spelling. The start folder, $HOME, $TMPDIR and /tmp
    // follow, and HOME's folder is listed though it was never made.
    std::ofstream(dir / "letters" / "may.doc") << "x";
    ::setenv("HOME", (dir / "home").c_str(), 1);
    ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    s.StartDir = (dir / "start").string();
    s.FileName = "LETTERS\\MAY.DOC";
    EXPECT_EQ(RecoveryPlacesFor(s),
              (std::vector<std::string>{(dir / "letters" / "may.doc.SAV").string(),
                                        (dir / "start" / "may.doc.SAV").string(),
                                        (dir / "home" / "may.doc.SAV").string(),
                                        (dir / "tmp" / "may.doc.SAV").string(), "/tmp/may.doc.SAV"}));
    // A file in the start folder, no $TMPDIR: each folder once.
    ::unsetenv("TMPDIR");
    s.StartDir = dir.string();
    s.FileName = "NEW.TXT";
    // The file's folder and the start folder are the same here, so that folder is listed once.
    EXPECT_EQ(RecoveryPlacesFor(s), (std::vector<std::string>{(dir / "NEW.TXT.SAV").string(),
                                                              (dir / "home" / "NEW.TXT.SAV").string(),
                                                              "/tmp/NEW.TXT.SAV"}));
    // A folder that does not exist is no place; the name is still the file's.
    s.FileName = "NODIR\\OUT.TXT";
    EXPECT_EQ(RecoveryPlacesFor(s).front(), (dir / "OUT.TXT.SAV").string());
}

TEST_F(Recovery, LinesUpToTheLastWithTheLineBeingEdited)
{
    EXPECT_EQ(RecoveryLines(s), (std::vector<std::string>{"first", "typed, not yet stored", "third"}));
    s.FullScreen = false; // a prompt's answer is not text of the file
    EXPECT_EQ(RecoveryLines(s), (std::vector<std::string>{"first", "", "third"}));
}

TEST_F(Recovery, SaveWritesTheStoreOnlyWhileAFileIsLoaded)
{
    // With no places there is nothing to write, and the result is empty. Otherwise the path
    // written is returned, and the file has owner-only read and write permission.
    EXPECT_EQ(SaveRecoveryFile(s), "");
    s.RecoveryPlaces = {(dir / "NOTE.TXT.SAV").string()};
    EXPECT_EQ(SaveRecoveryFile(s), s.RecoveryPlaces[0]);
    EXPECT_EQ(read(s.RecoveryPlaces[0]), EXPECTED);
    EXPECT_EQ(std::filesystem::status(s.RecoveryPlaces[0]).permissions(), std::filesystem::perms(0600));
}

TEST_F(Recovery, TheFirstPlaceThatTakesTheTextKeepsIt)
{
    // A place in a missing folder fails, and the next place is used.
    s.RecoveryPlaces = {(dir / "missing" / "NOTE.TXT.SAV").string(), (dir / "NOTE.TXT.SAV").string()};
    EXPECT_EQ(SaveRecoveryFile(s), s.RecoveryPlaces[1]);
    EXPECT_EQ(read(s.RecoveryPlaces[1]), EXPECTED);
}

TEST_F(Recovery, AnEarlierRecoveryFileOrAPlantedLinkIsNeverWrittenOver)
{
    // Existing names are skipped by appending a number. ".1" is a symbolic link that is not
    // followed, so the text lands in ".2" and the link's target is never created.
    std::ofstream(dir / "NOTE.TXT.SAV") << "earlier";
    std::filesystem::create_symlink(dir / "victim", dir / "NOTE.TXT.SAV.1");
    s.RecoveryPlaces = {(dir / "NOTE.TXT.SAV").string()};
    EXPECT_EQ(SaveRecoveryFile(s), (dir / "NOTE.TXT.SAV.2").string());
    EXPECT_EQ(read(dir / "NOTE.TXT.SAV.2"), EXPECTED);
    EXPECT_EQ(read(dir / "NOTE.TXT.SAV"), "earlier");
    EXPECT_FALSE(std::filesystem::exists(dir / "victim"));
}

using RecoveryDeathTest = Recovery;

TEST_F(RecoveryDeathTest, StopSignalsWriteTheStoreAndEnd)
{
    // In each child, the handler writes the store, names the file on standard error, and the child
    // ends by the same signal. The parent then reads the file the child wrote.
    for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
        s.RecoveryPlaces = {(dir / ("NOTE" + std::to_string(sig) + ".TXT.SAV")).string()};
        EXPECT_EXIT(
            {
                InstallRecoverySignals();
                const RecoveryWatch watch(s);
                ::raise(sig);
                std::_Exit(0); // not reached: the signal ends the process
            },
            ::testing::KilledBySignal(sig), "text being edited was saved in .*NOTE");
        EXPECT_EQ(read(s.RecoveryPlaces[0]), EXPECTED) << sig;
    }
}

TEST_F(RecoveryDeathTest, SignalWithoutALoadedFileJustEnds)
{
    // Empty standard error and an empty folder show that, without places, the handler writes and
    // prints nothing.
    EXPECT_EXIT(
        {
            InstallRecoverySignals();
            const RecoveryWatch watch(s);
            ::raise(SIGTERM);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "^$");
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}
