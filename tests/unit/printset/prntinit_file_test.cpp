// PRNTINIT on disk when the old one is not an ordinary file: a FIFO, a
// device or a folder is neither read nor replaced, and a huge old file is
// read only as far as the lines it carries over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "odd_files.h"
#include "platform/runtime.h"
#include "printset/printers.h"
#include "printset/prntinit.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class PrntinitFile : public ::testing::Test {
protected:
    test_support::ScratchDir scratch;
    const fs::path& dir = scratch.path();
    printset::PrinterChoice choice = printset::choice_from(printset::make_printer_table()[1]);
};

TEST_F(PrntinitFile, AnOddOldFileIsNeitherReadNorReplaced)
{
    const odd_files::Watchdog watchdog; // a FIFO would wait for a writer for ever
    for (odd_files::Kind k : odd_files::ALL) {
        SCOPED_TRACE(odd_files::name(k));
        fs::remove_all("PRNTINIT");
        odd_files::make("PRNTINIT", k);
        try {
            printset::write_prntinit(choice);
            FAIL() << "replaced";
        } catch (const pc::RuntimeError& e) {
            EXPECT_EQ(e.code(), pc::err::ACCESS_DENIED);
        }
        EXPECT_FALSE(fs::is_regular_file("PRNTINIT"));
    }
}

TEST_F(PrntinitFile, AHugeOldFileIsReadOnlyForTheLinesItCarriesOver)
{
    // Line 3 runs on for a megabyte; lines 7 to 100 are carried over.
    std::string head = "1\r\n2\r\n" + std::string(1 << 20, 'x') + "\r\n";
    for (int n = 4; n <= 120; ++n)
        head += "line " + std::to_string(n) + "\r\n";
    odd_files::make_huge("PRNTINIT", head);
    const odd_files::Cost cost = odd_files::cost_of([&] { printset::write_prntinit(choice); });
    ASSERT_GE(cost.seconds, 0) << "the child failed";
    EXPECT_LT(cost.seconds, 1.0);
    EXPECT_LT(cost.peak_growth_kb, 16 * 1024);

    std::ifstream in("PRNTINIT", std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string carried;
    for (int n = 7; n <= 100; ++n)
        carried += "line " + std::to_string(n) + "\r\n";
    ASSERT_EQ(file.size(), 6u * 80 + carried.size());
    EXPECT_EQ(file.substr(6 * 80), carried);
}

} // namespace
