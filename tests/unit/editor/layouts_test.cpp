// The heading rows drawn above the scheduler's data files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/layouts.h"

namespace {

using orval::HeadingLines;
using orval::LayoutChoice;
using Lines = std::vector<std::string>;

TEST(LayoutsTest, TableHasThirteenEntriesInOrder)
{
    // LayoutTable numbers its entries 1 to 13 in table order.
    const auto table = orval::LayoutTable();
    ASSERT_EQ(table.size(), 13u);
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i].number, int(i + 1));
}

TEST(LayoutsTest, RowsByFileNameAndEdition)
{
    struct Case {
        LayoutChoice choice;
        Lines lines;
    };
    // RECUR.DAT gets the same two rows in both editions. M-QVCODE.DAT's first row differs by
    // edition, and it is padded to two rows with an empty one.
    const std::string recur1 =
        "NOTE: It is very IMPORTANT that you read the instructions concerning this file";
    const std::string recur2 =
        "----FREQUENT OR RECURRING EVENT------ MO DA TIME- TIME TYP EMP   S M T W T F S";
    const std::string group1 =
        "Each  department/employee  should be separated from the next by a slash,  \"/\" ";
    const std::string group2 =
        "ABB  --- CONSTITUENT DEPARTMENTS/EMPLOYEES ---                                ";
    // Setting the third field of LayoutChoice gives M-QVLITG.DAT a three-row block, and the fourth
    // field gives NOTES.TXT its template rows. Names are compared case-sensitively, and unknown
    // names get no rows.
    const Case cases[] = {
        {{"RECUR.DAT", "ZK"}, {recur1, recur2}},
        {{"RECUR.DAT", "VOQ"}, {recur1, recur2}},
        {{"GROUP.DAT", "ZK"}, {group1, group2}},
        {{"INCEXPNS.DAT", "UZ"},
         {"                NOTE: There may be NO blank lines in this file                ",
          "CAT  ------ DESCRIPTION ------                                                "}},
        {{"M-QVPAYE.DAT", "ZK"},
         {"ABB  ----------- PAYEE NAME ------------  ----------- ADDRESS 1 -------------",
          "     ----------- ADDRESS 2 -------------  -------- CITY, STATE  ZIP ---------"}},
        {{"M-QVINSR.DAT", "UZ"},
         {"ABB  ------INSURANCE COMPANY NAME ------  ----------- ADDRESS 1 -------------",
          " %   ----------- ADDRESS 2 -------------  -------- CITY, STATE  ZIP ---------"}},
        {{"M-QVCODE.DAT", "VOQ"}, {"ABB  -------DESCRIPTION-------  --CAT---  -ACCOUNT #--", ""}},
        {{"M-QVCODE.DAT", "UZ"}, {"ABB  -------DESCRIPTION-------  --CAT---", ""}},
        {{"M-QVCODE.DAT", "ZK"}, {"ABB  -------DESCRIPTION-------  --CAT---  -ACCT#/RATE-", ""}},
        {{"M-QVCONF.DAT", "ZK"}, {"CATEGORY  -------DESCRIPTION-------", ""}},
        {{"M-QVLITG.DAT", "VOQ"}, {}}, // a heading block with no entry: two empty rows
        {{"M-QVTAX.DAT", "ZK"}, {"     SALARY EQUALS or EXCEEDS   --RATE--  ---PLUS----", ""}},
        {{"M-QVLITG.DAT", "ZK", true},
         {"--ABBR--  ---------SUBJECT---------", "CATEGORY  -------DESCRIPTION-------", ""}},
        {{"NOTES.TXT", "ZK", false, true},
         {"Caution: Entering dates in this editing routine will cause scheduling errors ",
          "ABB  ----EVENT DESCRIPTION----  INTVL TYP --DATE---  --------NOTES-----------"}},
        {{"LETTER.TXT", "ZK"}, {}},
        {{"recur.dat", "ZK"}, {}}, // names are compared exactly
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeadingLines(c.choice), c.lines) << c.choice.ShortName << ' ' << c.choice.Edition;
}

TEST(LayoutsTest, RowLengthsKeepTrailingBlanks)
{
    const Lines recur = HeadingLines({"RECUR.DAT", "ZK"});
    const Lines group = HeadingLines({"GROUP.DAT", "ZK"});
    const Lines income = HeadingLines({"INCEXPNS.DAT", "ZK"});
    const Lines payee = HeadingLines({"M-QVPAYE.DAT", "ZK"});
    // With an empty name, the fourth field alone picks the rows.
    const Lines templ = HeadingLines({"", "ZK", false, true});
    ASSERT_EQ(recur.size(), 2u);
    // Lengths count trailing blanks, so the rows are kept whole, not trimmed. The payee's second
    // row and the template's first row are 77 characters.
    EXPECT_EQ(recur[0].size(), 78u);
    EXPECT_EQ(group[0].size(), 78u);
    EXPECT_EQ(group[1].size(), 78u);
    EXPECT_EQ(income[0].size(), 78u);
    EXPECT_EQ(income[1].size(), 78u);
    EXPECT_EQ(payee[1].size(), 77u);
    EXPECT_EQ(templ[0].size(), 77u);
    // Columns the conversions read back: "MO" at 39-40, the weekday S at 66.
    EXPECT_EQ(recur[1].substr(38, 2), "MO");
    EXPECT_EQ(recur[1][65], 'S');
}

TEST(LayoutsTest, HeaderBlockIsEnteredForDataFilesOnly)
{
    // Every listed data file enters the header block in the VOQ edition. M-QVMERG.DAT and an empty
    // name do not, while setting either flag makes PLAN.TXT enter it.
    for (const char* name : {"M-QVCODE.DAT", "M-QVSERV.DAT", "M-QVLITG.DAT", "M-QVPAYE.DAT",
                             "M-QVCONF.DAT", "M-QVDIAG.DAT", "M-QVINSR.DAT", "INCEXPNS.DAT",
                             "M-QVTAX.DAT", "RECUR.DAT", "GROUP.DAT"})
        EXPECT_TRUE(orval::EntersHeaderBlock({name, "VOQ"})) << name;
    EXPECT_FALSE(orval::EntersHeaderBlock({"M-QVMERG.DAT", "ZK"}));
    EXPECT_FALSE(orval::EntersHeaderBlock({"", "ZK"}));
    EXPECT_TRUE(orval::EntersHeaderBlock({"PLAN.TXT", "ZK", true}));
    EXPECT_TRUE(orval::EntersHeaderBlock({"PLAN.TXT", "ZK", false, true}));
}

} // namespace
