// The printer set-up dialogue on the headless machine: keys typed in, the
// screen, the exit code and PRNTINIT on disk read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>

#include "console/console.h"
#include "console/field_entry.h"
#include "platform/host/headless.h"
#include "platform/runtime.h"
#include "printset/dialogue.h"

namespace {

namespace fs = std::filesystem;

// Extended keys are key words with the scan code in the high byte and 0 in the low byte. For
// UP_ARROW that is scan code 0x48, which is 72.
constexpr uint16_t UP_ARROW = 0x4800;
constexpr uint16_t F7 = 0x4100;

// resize both pads short content and cuts long content to 77 columns. Adding "." and CR LF then
// gives an 80-byte line, the stride the tests rely on.
std::string padded(std::string content)
{
    content.resize(77, ' ');
    return content + ".\r\n";
}

// Builds a raw byte string from integers, so escape bytes and values above 127 can be written in
// the test cases.
std::string bytes(std::initializer_list<int> codes)
{
    std::string s;
    for (int c : codes)
        s.push_back(char(c));
    return s;
}

// The whole file for the given six lines and nothing carried over.
std::string file_with(std::initializer_list<std::string> six)
{
    std::string file;
    for (const auto& line : six)
        file += padded(line);
    for (int i = 0; i < 94; ++i)
        file += "\r\n";
    return file;
}

// A screen row holding text, blanks to its end.
std::string full_row(std::string text)
{
    text.resize(80, ' ');
    return text;
}

// A list cell: letter, two spaces, the name in 23 columns.
std::string cell(char letter, std::string name)
{
    // Each cell is 1 + 2 + 23 = 26 columns. Three cells fill 78 columns, and two trailing spaces
    // complete the 80-column row.
    name.resize(23, ' ');
    return std::string(1, letter) + "  " + name;
}

struct PrintsetDialogue : ::testing::Test {
    pc::HeadlessHost host;
    pc::FakeClock clock;
    pc::Machine m{host, clock};
    // Captured when the fixture is constructed, before SetUp switches into the scratch directory,
    // so TearDown can return to it.
    fs::path old_dir = fs::current_path();
    fs::path dir;

    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, which is why the string's writable buffer is
        // passed. If it fails, the ASSERT ends the test before the directory is changed.
        std::string tmpl = (fs::temp_directory_path() / "printset-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // The tests look for PRNTINIT in dir, which is the current directory while the dialogue
        // runs.
        fs::current_path(dir);
    }
    void TearDown() override
    {
        // The original directory is restored before the scratch directory is removed, so later
        // tests do not start inside a deleted path.
        fs::current_path(old_dir);
        fs::remove_all(dir);
    }

    // A new Console and FieldEntry are built for each run, but the machine is shared. Keys typed
    // earlier stay queued in the host, and the screen is kept between runs in the same test.
    printset::Outcome run()
    {
        console::Console con(m);
        console::FieldEntry fields(con);
        return printset::run_printset(con, fields);
    }
    // Runs until the script is used up while the program waits for a key.
    void run_until_keys_run_out() { EXPECT_THROW(run(), pc::InputExhausted); }

    // Takes a 1-based row number, as the dialogue's screen is described, while screen_row counts
    // from 0.
    std::string row(int r1) const { return pc::screen_row(m, r1 - 1); }
    bool row_blank(int r1) const { return row(r1).find_first_not_of(' ') == std::string::npos; }
    std::optional<std::string> prntinit() const
    {
        // nullopt when the file cannot be opened. This lets tests tell "no file written" apart
        // from "written but empty".
        std::ifstream in(dir / "PRNTINIT", std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void plant_prntinit(const std::string& content) const
    {
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before the dialogue reads it.
        std::ofstream(dir / "PRNTINIT", std::ios::binary) << content;
    }
};

const std::string EPSON_FILE = file_with({bytes({27, 64}), bytes({27, 116, 49}), bytes({27, 15}),
                                          bytes({27, 48}), "132", "88"});

TEST_F(PrintsetDialogue, EnterThenBWritesTheEpsonFile)
{
    // Enter leaves the first screen and "b" picks the second printer. The trailing "x" completes
    // the run, as in every test that writes the file.
    host.type_text("\rbx");
    printset::Outcome out = run();
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.farewell, "PRNTINIT file prepared");
    EXPECT_EQ(prntinit(), EPSON_FILE);
    EXPECT_EQ(row(1).substr(0, 23), "PRNTINIT file prepared ");
    for (int r = 2; r <= 25; ++r)
        EXPECT_TRUE(row_blank(r)) << r;
    // CR LF, two LFs and a line end: the cursor rests on row 5.
    EXPECT_EQ(m.cursor_row(), 4);
    EXPECT_EQ(m.cursor_col(), 0);
}

TEST_F(PrintsetDialogue, FirstScreenSwallowsOtherKeys)
{
    // None of q, A or space leaves the first screen, even though the screen itself tells the user
    // to press A. The script therefore runs out there and nothing is written.
    host.type_text("qA ");
    run_until_keys_run_out();
    EXPECT_EQ(row(1),
              "  Quillon is designed so that its reports can be prepared on ANY printer with-  ");
    // The first paragraph ends with its second line.
    EXPECT_EQ(row(2), full_row("out special configuration."));
    int paragraphs = 1;
    for (int r = 1; r <= 23; ++r) {
        // A blank row makes find_last_not_of return npos, and npos + 1 wraps to 0. That fails the
        // 26-column minimum, so rows 1 to 23 must all hold text.
        const std::size_t length = row(r).find_last_not_of(' ') + 1;
        EXPECT_TRUE(length >= 26 && length <= 78) << r << ": " << row(r);
        // A row starting with three spaces begins a new paragraph. Row 1 is counted by the
        // starting value, so 5 means four more indented paragraph starts.
        paragraphs += r > 1 && row(r).starts_with("   ");
    }
    EXPECT_EQ(paragraphs, 5);
    EXPECT_EQ(row(22),
              "   The next screen lists several printers.  If yours is among them, select it.  ");
    EXPECT_EQ(row(23),
              "If not, press the \"A\" (capital A) key to enter your printer's codes directly.   ");
    EXPECT_TRUE(row_blank(24));
    std::string prompt =
        "Press <\xC4\xD9 to continue (or press ESC key to skip printer configuration) ";
    EXPECT_EQ(row(25).substr(0, prompt.size()), prompt);
    // The prompt row at the bottom uses attribute 15, while the body text uses 7.
    EXPECT_EQ(pc::screen_attr(m, 24, 0), 15);
    EXPECT_EQ(pc::screen_attr(m, 0, 2), 7);
    // The prompt, counting the two bytes of the drawn sign and its trailing space, is 71
    // characters long. So the cursor rests just after it.
    EXPECT_EQ(m.cursor_col(), 71);
    EXPECT_EQ(m.cursor_row(), 24);
    EXPECT_FALSE(prntinit());
}

TEST_F(PrintsetDialogue, EscOnTheFirstScreenLeavesAtOnce)
{
    // The stray "z" is ignored. Escape then ends the run with code 0 and no farewell, unlike
    // Escape at the list.
    host.type_text("z\x1b");
    printset::Outcome out = run();
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.farewell, "");
    EXPECT_FALSE(prntinit());
    // The screen is left as it was.
    EXPECT_EQ(row(1).substr(0, 23), "  Quillon is designed s");
    EXPECT_EQ(row(25).substr(0, 7), "Press <");
}

TEST_F(PrintsetDialogue, PrinterListShowsFourLinesOfCells)
{
    host.type_text("\r");
    run_until_keys_run_out();
    EXPECT_EQ(row(1).substr(0, 9), "PRINTERS ");
    EXPECT_EQ(row(2).substr(0, 74),
              "(this list will grow as Quillon users submit more printer specifications) ");
    EXPECT_TRUE(row_blank(3));
    // Ten printers at three cells per row take four rows. Row 7 holds only J, padded with 80 - 26
    // = 54 spaces.
    EXPECT_EQ(row(4),
              cell('A', "OTHER") + cell('B', "Epson LX-800") + cell('C', "ALPS 2000") + "  ");
    EXPECT_EQ(row(5), cell('D', "Brother M-1709") + cell('E', "IBM Graphics") +
                          cell('F', "Citizen MSP-10") + "  ");
    EXPECT_EQ(row(6), cell('G', "Star SG-10") + cell('H', "NEC P6") + cell('I', "C.Itoh 8510") +
                          "  ");
    EXPECT_EQ(row(7), cell('J', "NEC 8023") + std::string(54, ' '));
    for (int r = 8; r <= 24; ++r)
        EXPECT_TRUE(row_blank(r)) << r;
    std::string prompt = "Letter corresponding to a printer compatible with yours: ";
    EXPECT_EQ(row(25).substr(0, prompt.size()), prompt);
    EXPECT_EQ(pc::screen_attr(m, 24, 10), 15);
    // Column 57 is the length of the list prompt, including its trailing space.
    EXPECT_EQ(m.cursor_col(), 57);
    EXPECT_EQ(m.cursor_row(), 24);
}

TEST_F(PrintsetDialogue, EscAtTheListAbortsAndKeepsTheOldFile)
{
    const std::string old = "old line 1\r\nold line 2\r\n";
    plant_prntinit(old);
    host.type_text("\r\x1b");
    printset::Outcome out = run();
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_EQ(out.farewell, "Aborting...");
    // On abort the old file must survive byte for byte, not just be left in place.
    EXPECT_EQ(prntinit(), old);
    EXPECT_EQ(row(1).substr(0, 12), "Aborting... ");
    EXPECT_TRUE(row_blank(2));
    // The farewell is on row 1 and row 2 stays blank, so the cursor ends on 0-based row 2.
    EXPECT_EQ(m.cursor_row(), 2);
}

struct KeyChoice {
    const char* what;
    std::string keys;        // typed after Enter on the first screen
    uint16_t extended = 0;   // then this key word, if any
    std::string line2;       // line 2 of the file written
};

TEST_F(PrintsetDialogue, ListPromptTakesOnlyListedLetters)
{
    // In the second case, K, Z, k, 1, !, Enter and space must all be refused before "c" is taken.
    // The pending check below proves every one of them was consumed.
    const KeyChoice cases[] = {
        {"Up arrow is NUL and then scan code 72, row H", "", UP_ARROW, bytes({28, 73, 49})},
        {"K to Z, digits and punctuation are refused", "KZk1!\r c", 0, bytes({27, 110, 49})},
        {"a lower-case letter selects", "f", 0, bytes({27, 127, 53, 49})},
        {"C.Itoh 8510: substitute list from column 11", "i", 0,
         std::string(10, ' ') + "149150152153154155145144147146150149150142231228147146144188"},
    };
    // All cases share one fixture and machine. Removing PRNTINIT first makes each iteration check
    // a freshly written file; fs::remove does not throw if the file is missing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "PRNTINIT");
        host.type_text("\r" + c.keys);
        if (c.extended)
            host.type_word(c.extended);
        host.type_text("x");
        EXPECT_EQ(run().exit_code, 0);
        auto file = prntinit();
        ASSERT_TRUE(file);
        EXPECT_EQ(file->substr(80, 80), padded(c.line2));
        // Zero pending keys shows the dialogue read every key, refused ones included, and did not
        // stop early.
        EXPECT_EQ(host.pending(), 0u);
    }
}

TEST_F(PrintsetDialogue, F7LeadsToTypedEntry)
{
    host.type_text("\r");
    // F7 at the list leads to the same typed-entry path as A. Here the script runs out at its
    // first prompt.
    host.type_word(F7);
    run_until_keys_run_out();
    EXPECT_EQ(row(1), full_row("   If you'll want Quillon to prepare \"Printed Calendars\", you must have a"));
    // The Enter sign of the prompts, "<" and the drawn arrow.
    EXPECT_TRUE(row(7).starts_with("that item by pressing the <\xC4\xD9 key")) << row(7);
    int quoted = 0;
    for (int r = 1; r <= 23; ++r)
        quoted += row(r).find("must be exactly 3, 6, 9, 12, or 15 digits long") != std::string::npos;
    // The digit-length rule must appear on exactly one row, not be repeated or split across two
    // rows.
    EXPECT_EQ(quoted, 1);
    EXPECT_EQ(row(22),
              full_row("   If you make erroneous entries below, you may come back to this printer sel-"));
    EXPECT_EQ(row(23), full_row("ection routine later by entering \"PRINTSET\" at the DOS prompt."));
    std::string prompt = "Printer initialization: ";
    EXPECT_EQ(row(25).substr(0, prompt.size()), prompt);
    EXPECT_EQ(pc::screen_attr(m, 24, 0), 15);
    // The cursor waits right after the 24-character prompt.
    EXPECT_EQ(m.cursor_col(), int(prompt.size()));
    EXPECT_EQ(m.cursor_row(), 24);
}

TEST_F(PrintsetDialogue, TypedEntryLeftEmptyWritesSpacesAndDefaults)
{
    // Enter, a, then six Enters leave every field empty. The control lines come out as spaces, and
    // the dialogue supplies 132 and 88 for the two number fields.
    host.type_text("\ra\r\r\r\r\r\rx");
    EXPECT_EQ(run().exit_code, 0);
    EXPECT_EQ(prntinit(), file_with({"", "", "", "", "132", "88"}));
}

TEST_F(PrintsetDialogue, TypedEntryStoresWhatWasTyped)
{
    // 19 digits in a field of 15: only five groups fit.
    host.type_text("\rA0270640270640270641\r027 64\r300\r$1B\r230\r068\rx");
    EXPECT_EQ(run().exit_code, 0);
    EXPECT_EQ(prntinit(), file_with({bytes({27, 64, 27, 64, 27}), bytes({27, 64}), bytes({44}),
                                     bytes({27}), "230", "68"}));
}

TEST_F(PrintsetDialogue, EachPromptStartsOnAnEmptyRow)
{
    // After the first field is entered, the second prompt must stand alone on a cleared bottom
    // row, with nothing left over from the first.
    host.type_text("\ra027064\r");
    run_until_keys_run_out();
    std::string prompt = "Character set for IBM graphics: ";
    EXPECT_EQ(row(25), prompt + std::string(80 - prompt.size(), ' '));
}

TEST_F(PrintsetDialogue, EscInAFieldAbortsWithoutWriting)
{
    plant_prntinit("keep me\r\n");
    // Escape in the third field, after two fields have been accepted, still aborts without writing
    // PRNTINIT.
    host.type_text("\ra027064\r027055\r\x1b");
    printset::Outcome out = run();
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_EQ(prntinit(), "keep me\r\n");
    EXPECT_EQ(row(1).substr(0, 12), "Aborting... ");
}

TEST_F(PrintsetDialogue, LinesBelowSixSurviveARun)
{
    std::string old;
    for (int n = 1; n <= 8; ++n)
        old += "line " + std::to_string(n) + "\r\n";
    plant_prntinit(old);
    host.type_text("\rbx");
    EXPECT_EQ(run().exit_code, 0);
    auto file = prntinit();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->substr(0, 480), EPSON_FILE.substr(0, 480));
    EXPECT_EQ(file->substr(480, 16), "line 7\r\nline 8\r\n");
    EXPECT_EQ(file->size(), 480 + 16 + 92 * 2u);
}

TEST_F(PrintsetDialogue, AFileThatCannotBeReplacedIsARunTimeError)
{
    // A directory in PRNTINIT's place: nothing to read, nothing can replace it.
    fs::create_directory(dir / "PRNTINIT");
    host.type_text("\rbx");
    // The run gets as far as writing and then fails with RuntimeError. The directory must still be
    // in place afterwards.
    EXPECT_THROW(run(), pc::RuntimeError);
    EXPECT_TRUE(fs::is_directory(dir / "PRNTINIT"));
}

} // namespace
