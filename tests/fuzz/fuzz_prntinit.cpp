// PRNTINIT's previous-file reader on arbitrary bytes, and the new file
// built from what it read. The reader must read by the DOS text rules
// within its limits, and the lines it carries over must come back from
// the new file exactly. The choice's fields come from the input too, to
// reach the number and code conversions.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "check.h"
#include "platform/dos.h"
#include "printset/prntinit.h"

namespace {

using printset::PRNTINIT_LINE_MAX;
using printset::PRNTINIT_LINES;

// Longer than anything typed or taken from the printer table.
constexpr std::size_t CODES_MAX = 80;
constexpr std::size_t NUMBER_MAX = 6;

void check_previous(const std::vector<std::string>& previous, std::string_view bytes)
{
    fuzz::check(previous.size() <= PRNTINIT_LINES, "more lines than the file holds");
    auto lines = pc::dos::split_text(bytes, PRNTINIT_LINE_MAX);
    if (lines.size() > PRNTINIT_LINES)
        lines.resize(PRNTINIT_LINES);
    fuzz::check(previous == lines, "the previous-file reader and the DOS text reader disagree");
}

// Lines 7 to 100 end the new file, each as it was read and ended by CR LF.
// (Lines 1 to 6 are printer codes and may hold any byte.)
void check_carried_over(const std::vector<uint8_t>& built, const std::vector<std::string>& previous)
{
    std::vector<std::string> want(PRNTINIT_LINES - 6);
    for (std::size_t i = 6; i < previous.size(); ++i)
        want[i - 6] = previous[i];
    std::string tail = pc::dos::join_text(want);
    std::string_view text(reinterpret_cast<const char*>(built.data()), built.size());
    fuzz::check(text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail,
                "a carried-over line changed");
}

printset::PrinterChoice choice_from(FuzzedDataProvider& in)
{
    printset::PrinterChoice c;
    c.init_codes = in.ConsumeRandomLengthString(CODES_MAX);
    c.graphics_codes = in.ConsumeRandomLengthString(CODES_MAX);
    c.compressed_codes = in.ConsumeRandomLengthString(CODES_MAX);
    c.eighth_inch_codes = in.ConsumeRandomLengthString(CODES_MAX);
    c.columns = in.ConsumeRandomLengthString(NUMBER_MAX);
    c.lines = in.ConsumeRandomLengthString(NUMBER_MAX);
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    auto choice = choice_from(in);
    std::string bytes = in.ConsumeRemainingBytesAsString();
    auto previous = printset::read_previous_lines(bytes);
    check_previous(previous, bytes);
    auto built = printset::build_prntinit(choice, previous);
    check_carried_over(built, previous);
    return 0;
}
