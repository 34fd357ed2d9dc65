// Start-up from the command line, the BIOS data area and Q-V-RATE.DAT.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/settings.h"
#include "odd_files.h"
#include "editor/startup.h"
#include "platform/records.h"
#include "platform/runtime.h"

using namespace orval;

TEST(CommandLine, EditionRunMarkAndPlanLabel)
{
    struct Case {
        std::vector<std::string> args;
        std::string edition;
        char mark;
        bool taken;
        std::string label;
    };
    // With no arguments, the edition is "ZK" and no mark is set. A first argument starting with
    // '*' sets mark '$', takes the rest as the edition cut to 14 characters ("ABCDEFGHIJKLMN"),
    // and marks the argument as taken. An uppercase 'P' as the second argument switches the label
    // to "    Project", but a lowercase one does not.
    const Case cases[] = {
        {{}, "ZK", '\0', false, "Case Number"},
        {{"*"}, "", '$', true, "Case Number"},
        {{"*ABCDEFGHIJKLMNOPQ"}, "ABCDEFGHIJKLMN", '$', true, "Case Number"},
        {{"*VOQ", "P"}, "VOQ", '$', true, "    Project"},
        {{"*VOQ", "p"}, "VOQ", '$', true, "Case Number"},
        {{"FILE.TXT", "P"}, "ZK", '\0', false, "    Project"},
    };
    for (const auto& c : cases) {
        EditorState s;
        apply_command_line(s, c.args);
        EXPECT_EQ(s.Edition, c.edition);
        EXPECT_EQ(s.RunMark, c.mark);
        EXPECT_EQ(s.ParamTaken, c.taken);
        EXPECT_EQ(s.PlanLabel, c.label);
    }
}

TEST(VideoSegment, FromTheBiosDataArea)
{
    struct Case {
        uint16_t ega;
        uint8_t mode;
        uint16_t equipment;
        uint16_t segment;
    };
    // With 0x0960, mode 3 gives 0xB800 and modes 2 and 7 give 0xB000. With 0x0968 the result is
    // 0xB000. With 0x0000 the mode is not what decides: equipment 0x30 gives 0xB000 and any other
    // value gives 0xB800.
    const Case cases[] = {
        {0x0960, 2, 0x20, 0xB000}, {0x0960, 3, 0x30, 0xB800}, {0x0960, 7, 0x20, 0xB000},
        {0x0968, 3, 0x30, 0xB000}, {0x0000, 3, 0x30, 0xB000}, {0x0000, 7, 0x20, 0xB800},
        {0x0000, 3, 0x10, 0xB800}, {0x0000, 3, 0x00, 0xB800},
    };
    for (const auto& c : cases)
        EXPECT_EQ(video_segment_for(c.ega, c.mode, c.equipment), c.segment)
            << std::hex << c.ega << " " << int(c.mode) << " " << c.equipment;
}

namespace {
std::vector<uint8_t> record(double highlight)
{
    // The 995-byte record holds the 16-bit value 1 at offset 17, the value 14 at 19, and the
    // highlight as a 48-bit real at 381.
    std::vector<uint8_t> r(995, 0);
    pc::put_i16(r, 17, 1);
    pc::put_i16(r, 19, 14);
    pc::put_real48(r, 381, *pc::double_to_real48(highlight));
    return r;
}
} // namespace

TEST(Settings, ColoursAndTruncatedHighlight)
{
    // TextBg comes from offset 17 and TextFg from offset 19.
    const SettingsColours c = parse_settings(record(14.7));
    EXPECT_EQ(c.TextBg, 1);
    EXPECT_EQ(c.TextFg, 14);
    EXPECT_EQ(c.HighlightColor, 14);
    // The highlight is truncated toward zero: 14.7 gives 14 and -3.9 gives -3.
    EXPECT_EQ(parse_settings(record(-3.9)).HighlightColor, -3);
}

TEST(Settings, ShortRecordAndHugeRealAreFatal)
{
    auto short_record = record(1);
    // One byte short of 995 raises DISK_READ.
    short_record.resize(994);
    try {
        parse_settings(short_record);
        FAIL();
    } catch (const pc::RuntimeError& e) {
        EXPECT_EQ(e.code(), pc::err::DISK_READ);
    }
    try {
        // A real too large for the highlight raises INVALID_FLOAT_OP.
        parse_settings(record(1e6));
        FAIL();
    } catch (const pc::RuntimeError& e) {
        EXPECT_EQ(e.code(), pc::err::INVALID_FLOAT_OP);
    }
}

namespace {

// A fresh folder that is current while the object lives.
class CurrentFolder {
public:
    CurrentFolder() : old_(std::filesystem::current_path())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orval-set-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, so pattern then holds the name of the
        // folder it created.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp");
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~CurrentFolder()
    {
        // The old folder is made current again before the new one is removed, so the removal never
        // deletes the current directory.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(path_);
    }
    // Copies are deleted so that only one object restores the folder and removes it.
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path old_;
    std::filesystem::path path_;
};

} // namespace

TEST(Settings, OddSettingsFilesAreNotReadAndAHugeOneOnlyForItsRecord)
{
    const CurrentFolder folder;
    const odd_files::Watchdog watchdog;
    for (odd_files::Kind k : odd_files::ALL) {
        SCOPED_TRACE(odd_files::name(k));
        std::filesystem::remove_all("Q-V-RATE.DAT");
        odd_files::make("Q-V-RATE.DAT", k);
        EditorState s;
        s.TextFg = 7;
        // For each odd file kind, reading leaves the defaults untouched and keeps no settings
        // bytes.
        ReadSettings(s);
        EXPECT_EQ(s.TextFg, 7); // as when there is no settings file
        EXPECT_TRUE(s.Settings.empty());
    }
    std::filesystem::remove_all("Q-V-RATE.DAT");
    const auto r = record(14.7);
    // The huge file begins with a valid 995-byte record.
    odd_files::make_huge("Q-V-RATE.DAT", std::string(r.begin(), r.end()));
    EditorState s;
    const odd_files::Cost cost = odd_files::cost_of([&] { ReadSettings(s); });
    // A negative time is how cost_of reports a failure.
    EXPECT_GE(cost.seconds, 0) << "the child failed";
    EXPECT_LT(cost.seconds, 1.0);
    // The peak growth must stay under 16 MiB.
    EXPECT_LT(cost.peak_growth_kb, 16 * 1024);
    // The result is checked after a second, unmeasured call: only the record is used, so TextFg is
    // 14 and 995 bytes are kept.
    ReadSettings(s);
    EXPECT_EQ(s.TextFg, 14);
    EXPECT_EQ(s.Settings.size(), 995u);
}
