// The file menu's rules for names: plan subdirectories, the characters a
// typed name may hold, the directory part and the short name.
#include <gtest/gtest.h>

#include "editor/file_menu.h"

using namespace orval;

TEST(PlanSubdirectoryTest, RangeOfTheFirstCharacter)
{
    // Case does not matter, and any first character that is neither a digit nor a letter falls in
    // "U-Z".
    const std::pair<char, const char*> cases[] = {
        {'0', "0-4"}, {'4', "0-4"}, {'5', "5-9"}, {'9', "5-9"}, {'a', "A-B"}, {'B', "A-B"},
        {'c', "C-D"}, {'e', "E-H"}, {'H', "E-H"}, {'i', "I-L"}, {'L', "I-L"}, {'m', "M-N"},
        {'o', "O-R"}, {'R', "O-R"}, {'s', "S-T"}, {'u', "U-Z"}, {'z', "U-Z"}, {'#', "U-Z"},
        {'-', "U-Z"}, {'\xE9', "U-Z"},
    };
    for (const auto& [first, range] : cases)
        EXPECT_EQ(PlanSubdirectory(first), range) << first;
}

TEST(FileNameCharTest, AllowedAndRefused)
{
    // Slash, backslash, colon and dot are allowed in a name. Blanks, wildcards, NUL and the byte
    // 0x82 are refused.
    for (char c : std::string("!#$%()09:@AZaz.-_\\/"))
        EXPECT_TRUE(IsFileNameChar(c)) << c;
    for (char c : std::string(" *?+,;=<>|\"'[]&~\t"))
        EXPECT_FALSE(IsFileNameChar(c)) << c;
    EXPECT_FALSE(IsFileNameChar('\0'));
    EXPECT_FALSE(IsFileNameChar('\x82'));
}

TEST(SplitDirectoryTest, DirectoryPartAndName)
{
    struct Case {
        const char* typed;
        bool has_dir;
        const char* dir;
        const char* name;
    };
    // The split is at the last slash or backslash, and a root keeps its backslash as the
    // directory. A drive without a separator is no directory, and the name part keeps at most 14
    // characters.
    const Case cases[] = {
        {"C:\\LETTERS\\MAY.DOC", true, "C:\\LETTERS", "MAY.DOC"},
        {"\\MAY.DOC", true, "\\", "MAY.DOC"},
        {"C:\\MAY.DOC", true, "C:\\", "MAY.DOC"},
        {"A:MAY.DOC", false, "", "A:MAY.DOC"},
        {"sub/deeper/may.doc", true, "sub/deeper", "may.doc"},
        {"dir\\ABCDEFGHIJKLMNOPQ.TXT", true, "dir", "ABCDEFGHIJKLMN"},
        {"dir\\", true, "dir", ""},
    };
    for (const Case& c : cases) {
        const NameParts p = SplitDirectory(c.typed);
        EXPECT_EQ(p.has_dir, c.has_dir) << c.typed;
        EXPECT_EQ(p.dir, c.dir) << c.typed;
        EXPECT_EQ(p.name, c.name) << c.typed;
    }
}

TEST(ShortNameTest, WithoutTheDriveAndCut)
{
    // The cut to 14 characters comes before the drive is dropped, so "A:" plus 17 letters leaves
    // 12.
    EXPECT_EQ(ShortNameOf("A:M-QVLITG.DAT"), "M-QVLITG.DAT");
    EXPECT_EQ(ShortNameOf("RECUR.DAT"), "RECUR.DAT");
    EXPECT_EQ(ShortNameOf("ABCDEFGHIJKLMNOPQ"), "ABCDEFGHIJKLMN");
    EXPECT_EQ(ShortNameOf("A:ABCDEFGHIJKLMNOPQ"), "ABCDEFGHIJKL");
    EXPECT_EQ(ShortNameOf(""), "");
}

TEST(TakeCommandLineFileTest, FirstParameterOnce)
{
    EditorState s;
    // The 90-character first argument is cut to 80. ParamTaken is set even when there is no
    // argument.
    s.Args = {std::string(90, 'N'), "P"};
    TakeCommandLineFile(s);
    EXPECT_EQ(s.CmdFile, std::string(80, 'N'));
    EXPECT_TRUE(s.ParamTaken);
    EditorState none;
    TakeCommandLineFile(none);
    EXPECT_EQ(none.CmdFile, "");
    EXPECT_TRUE(none.ParamTaken);
}
