// The whole editor from its entry: leaving at once, and a save that fails
// after editing, which keeps the text in the recovery file.
#include "file_fixture.h"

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
