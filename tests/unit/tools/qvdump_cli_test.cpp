// qvdump's command line: recognition by name, exit codes, short and odd
// files, and the JSON form.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/records.h"
#include "odd_files.h"
#include "unit/tools/json_check.h"
#include "unit/tools/qvdump_rig.h"

namespace {

using tools_test::JsonCheck;
using tools_test::QvdumpRig;
using tools_test::Result;
using Bytes = std::vector<uint8_t>;

// Runs qvdump through QvdumpRig, which writes named files, runs the tool with arguments and an
// optional locale, and returns its exit code, standard output and standard error. The cases expect
// 2 for usage errors, 1 when any file fails and 0 otherwise, matching messages as substrings of
// standard error. A failing file, whether missing, not a regular file or too large, is reported
// while the files after it are still shown. Other cases cover names in any directory and letter
// case, notes for files of the wrong length, JSON that JsonCheck accepts, and how high bytes
// appear in each locale.
TEST(QvdumpCli, ExitCodesForUsageAndFileFailures)
{
    QvdumpRig rig;
    // 43 zero bytes make exactly one RECUR.DAF record, so its run should end with code 0 and
    // nothing on standard error.
    std::string good = rig.write("RECUR.DAF", Bytes(43, 0));
    // This name matches no layout, so it is not recognised.
    std::string unknown = rig.write("RECUR.DAT", Bytes(10, 'x'));
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    } cases[] = {
        {{}, 2, "qvdump: no file given"},
        {{"--bogus", good}, 2, "qvdump: unknown option --bogus"},
        {{"--as"}, 2, "--as needs the name of a layout"},
        {{"--as", "NOTES.TXT", good}, 2, "no layout is called NOTES.TXT"},
        {{unknown}, 1, "not a file qvdump knows"},
        {{rig.path("ALARM.DAT")}, 1, "No such file or directory"},
        {{good, rig.path("ALARM.DAT")}, 1, "ALARM.DAT: No such file or directory"},
        {{good}, 0, ""},
    };
    for (const Case& c : cases) {
        Result r = rig.run(c.args);
        EXPECT_EQ(r.code, c.code) << c.err;
        // Any string contains the empty string, so an empty expectation is checked as an empty
        // standard error instead.
        if (c.err.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

TEST(QvdumpCli, AFileThatFailsDoesNotStopTheOthers)
{
    QvdumpRig rig;
    // GROUP.DAF is never written, so the first file fails. The 4-byte PINGAL.DAT after it is still
    // shown, with its first word 1 read as the block segment.
    Result r = rig.run({rig.path("GROUP.DAF"), rig.write("PINGAL.DAT", {1, 0, 2, 0})});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("block segment  1 (0001h)"), std::string::npos) << r.out;
}

TEST(QvdumpCli, OddAndHugeFilesAreRefusedWithoutReadingThem)
{
    QvdumpRig rig;
    const odd_files::Watchdog watchdog; // a FIFO would wait for a writer for ever
    for (odd_files::Kind k : odd_files::ALL) {
        SCOPED_TRACE(odd_files::name(k));
        odd_files::make(rig.path("ALARM.DAT"), k);
        Result r = rig.run({rig.path("ALARM.DAT"), rig.write("PINGAL.DAT", {1, 0, 2, 0})});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("ALARM.DAT: is not a regular file"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("block segment  1 (0001h)"), std::string::npos) << r.out;
        // Removed so the next kind can be made at the same path.
        std::filesystem::remove_all(rig.path("ALARM.DAT"));
    }
    odd_files::make_huge(rig.path("RECUR.DAF"), "");
    Result r = rig.run({rig.path("RECUR.DAF")});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("RECUR.DAF: is far larger than any file of these layouts"), std::string::npos) << r.err;
}

TEST(QvdumpCli, HelpAndVersion)
{
    QvdumpRig rig;
    Result help = rig.run({"--help"});
    EXPECT_EQ(help.code, 0);
    // rfind at position 0 checks that the output starts with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: qvdump [--json] [--all] [--as NAME] FILE...\n", 0), 0u);
    // --version wins even with a file name after it, and only the version line is printed.
    Result version = rig.run({"--version", "whatever"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("qvdump ") + QC_VERSION + "\n");
}

TEST(QvdumpCli, NamesAreRecognisedInAnyCaseAndAsCanOverrideThem)
{
    QvdumpRig rig;
    // Read little-endian, the bytes F4 27 make 27F4h = 10228.
    Bytes stamp_only = {0xF4, 0x27}; // 10228: 1 January 1988
    // Written below sub/dir under a mixed-case name, yet the heading names the layout ALARM.DAT. A
    // file holding only the stamp still ends with code 0.
    Result lower = rig.run({rig.write("sub/dir/Alarm.Dat", stamp_only)});
    EXPECT_EQ(lower.code, 0);
    EXPECT_NE(lower.out.find(": ALARM.DAT ("), std::string::npos);
    EXPECT_NE(lower.out.find("1988-01-01, Friday"), std::string::npos);

    // --as names the layout, here in lower case, for a file whose own name matches none.
    Result renamed = rig.run({"--as", "alarm.dat", rig.write("alarm-yesterday.bin", stamp_only)});
    EXPECT_EQ(renamed.code, 0);
    EXPECT_NE(renamed.out.find("1988-01-01, Friday"), std::string::npos);
}

TEST(QvdumpCli, ShortFilesSaySoAndShowTheFieldsTheyHold)
{
    QvdumpRig rig;
    // 63 bytes: one 43-byte record and 20 bytes of a second, all filled with blanks.
    Bytes recur(43 + 20, ' ');
    pc::put_pstring(recur, 0, 37, "Staff meeting");
    pc::put_i16(recur, 38, 900);
    recur[42] = 'Y';
    recur[43] = 37; // the second record's description, cut after 19 characters
    Result r = rig.run({rig.write("RECUR.DAF", recur)});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("note: The file is 63 bytes, not a multiple of 43: the last record has only 20 bytes."),
              std::string::npos)
        << r.out;
    // The second record starts at 43, and its description's characters run from 44. The file ends
    // at 63, which leaves 19 blank characters, and the start time at 43 + 38 = 81 lies beyond the
    // end.
    EXPECT_NE(r.out.find("record 2 (byte 43)\n"
                         "  event description  \"" + std::string(19, ' ') +
                         "\" (cut off by the end of the file: 19 of 37 characters)\n"
                         "  start time         (past the end of the file)\n"),
              std::string::npos)
        << r.out;

    Bytes alarm(100, 0);
    // Slot 1's time is at byte 2. The event at byte 86 is a zero-length string, and the tag at 947
    // lies past the 100 bytes.
    pc::put_i16(alarm, 2, 930);
    Result a = rig.run({rig.write("ALARM.DAT", alarm)});
    EXPECT_EQ(a.code, 0);
    EXPECT_NE(a.out.find("note: The file is 100 bytes, shorter than its 1031-byte record"), std::string::npos);
    EXPECT_NE(a.out.find("slot 1 (byte 2)\n  time   930 (9:30A)\n  event  \"\"\n"
                         "  tag    (past the end of the file)\n"),
              std::string::npos)
        << a.out;

    // Six bytes for a 4-byte record: the two extra bytes are counted but not shown.
    Result big = rig.run({rig.write("PINGAL.DAT", Bytes(6, 0))});
    EXPECT_NE(big.out.find("only the first 4 belong to the record, the other 2 are not shown"),
              std::string::npos);
}

// Every layout, at sizes around its record and with random bytes: always
// shown, never a crash.
TEST(QvdumpCli, AnySizeAndContentOfEveryLayoutIsShown)
{
    const char* names[] = {"RECUR.DAF",    "RECUR.DAI",    "GROUP.DAF", "M-QVINSR.DAF",
                           "M-QVPAYE.DAI", "ALARM.DAT",    "PINGAL.DAT", "Q-V-RATE.DAT",
                           "PRNTINIT"};
    // The sizes straddle record lengths used in these tests, such as 42 and 44 around 43, and 1030
    // and 1032 around 1031, plus empty and tiny files.
    std::size_t sizes[] = {0, 1, 2, 3, 5, 42, 44, 149, 151, 279, 281, 946, 994, 999, 1030, 1032, 1999, 2001, 9000};
    // A fixed seed makes every run write the same bytes, so a failure can be repeated.
    std::mt19937 rng(7);
    QvdumpRig rig;
    for (const char* name : names) {
        for (std::size_t size : sizes) {
            Bytes b(size);
            for (uint8_t& x : b)
                x = static_cast<uint8_t>(rng());
            std::string path = rig.write(name, b);
            for (bool json : {false, true}) {
                // --all shows empty records too, so every field of the random content is printed.
                Result r = json ? rig.run({"--json", "--all", path}) : rig.run({"--all", path});
                ASSERT_EQ(r.code, 0) << name << " " << size << "\n" << r.err;
                if (json)
                    EXPECT_TRUE(JsonCheck::valid(r.out)) << name << " " << size << "\n" << r.out;
                else
                    EXPECT_EQ(r.out.rfind(path + ": ", 0), 0u) << name << " " << size;
            }
        }
    }
}

TEST(QvdumpJson, TheSameFieldsAsJsonWithTextAsUnicode)
{
    QvdumpRig rig;
    Bytes recur(43, 0);
    pc::put_pstring(recur, 0, 37, "Caf\x82 \"A\\B\"\x01");
    pc::put_i16(recur, 38, 900);
    pc::put_i16(recur, 40, 1030);
    recur[42] = 'Y';
    std::string path = rig.write("RECUR.DAF", recur);
    Bytes alarm(20, 0);
    // 20 bytes are shorter than one ALARM.DAT record, so its tag and reserved fields come out as
    // null with missing true, and the file gets a note.
    std::string alarm_path = rig.write("ALARM.DAT", alarm);

    Result r = rig.run({"--json", path, alarm_path});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(JsonCheck::valid(r.out)) << r.out;
    EXPECT_NE(r.out.find("\"layout\": \"RECUR.DAF\""), std::string::npos);
    EXPECT_NE(r.out.find("\"event description\": {\"value\": \"Caf\xC3\xA9 \\\"A\\\\B\\\"\\u0001\"}"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"start time\": {\"value\": 900, \"shown\": \"9:00A\"}"), std::string::npos);
    EXPECT_NE(r.out.find("\"end time\": {\"value\": 1030, \"shown\": \"10:30A\"}"), std::string::npos);
    EXPECT_NE(r.out.find("\"type letter\": {\"value\": \"Y\"}"), std::string::npos);
    EXPECT_NE(r.out.find("\"tag\": {\"value\": null, \"missing\": true}"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"reserved\": {\"value\": null, \"missing\": true}"), std::string::npos);
    EXPECT_NE(r.out.find("\"notes\": [\"The file is 20 bytes"), std::string::npos);

    // A missing file gives code 1, but the output is still a valid, empty JSON array.
    Result none = rig.run({"--json", rig.path("RECUR.DAI")});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.out, "[]\n");
}

TEST(QvdumpText, HighBytesAreCodePage437InAUtf8LocaleAndEscapedOtherwise)
{
    QvdumpRig rig;
    Bytes recur(43, 0);
    pc::put_pstring(recur, 0, 37, "\x82\xC4\x1B");
    std::string path = rig.write("RECUR.DAF", recur);
    // Without a locale argument, high bytes are escaped. Under C.UTF-8 the two high bytes become
    // characters, while the control byte 1Bh stays escaped.
    EXPECT_NE(rig.run({path}).out.find("\"\\x82\\xC4\\x1B\""), std::string::npos);
    EXPECT_NE(rig.run({path}, "C.UTF-8").out.find("\"\xC3\xA9\xE2\x94\x80\\x1B\""), std::string::npos);
}

} // namespace
