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
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }
    std::string read(const std::filesystem::path& p) const
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

const char* const EXPECTED = "first\r\ntyped, not yet stored\r\nthird\r\n";

} // namespace

TEST_F(Recovery, NamedAfterTheEditedFileInItsDirectory)
{
    std::filesystem::create_directory(dir / "letters");
    std::ofstream(dir / "letters" / "may.doc") << "x";
    s.FileName = "LETTERS\\MAY.DOC";
    EXPECT_EQ(RecoveryPathFor(s), (dir / "letters" / "may.doc.SAV").string());
    s.FileName = "NEW.TXT";
    EXPECT_EQ(RecoveryPathFor(s), (dir / "NEW.TXT.SAV").string());
}

TEST_F(Recovery, LinesUpToTheLastWithTheLineBeingEdited)
{
    EXPECT_EQ(RecoveryLines(s), (std::vector<std::string>{"first", "typed, not yet stored", "third"}));
    s.FullScreen = false; // a prompt's answer is not text of the file
    EXPECT_EQ(RecoveryLines(s), (std::vector<std::string>{"first", "", "third"}));
}

TEST_F(Recovery, SaveWritesTheStoreOnlyWhileAFileIsLoaded)
{
    EXPECT_EQ(SaveRecoveryFile(s), "");
    s.RecoveryPath = (dir / "NOTE.TXT.SAV").string();
    EXPECT_EQ(SaveRecoveryFile(s), s.RecoveryPath);
    EXPECT_EQ(read(s.RecoveryPath), EXPECTED);
}

using RecoveryDeathTest = Recovery;

TEST_F(RecoveryDeathTest, HangupAndTerminationWriteTheStoreAndEnd)
{
    for (int sig : {SIGHUP, SIGTERM}) {
        s.RecoveryPath = (dir / ("NOTE" + std::to_string(sig) + ".TXT.SAV")).string();
        EXPECT_EXIT(
            {
                InstallRecoverySignals();
                const RecoveryWatch watch(s);
                ::raise(sig);
                std::_Exit(0); // not reached: the signal ends the process
            },
            ::testing::KilledBySignal(sig), "text being edited was saved in .*NOTE");
        EXPECT_EQ(read(s.RecoveryPath), EXPECTED) << sig;
    }
}

TEST_F(RecoveryDeathTest, SignalWithoutALoadedFileJustEnds)
{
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
