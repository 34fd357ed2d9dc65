// PRNTINIT on disk: the previous file is read for the lines it carries
// over, and the new one replaces it only once it is completely written.
#include <string_view>

#include "platform/dos.h"
#include "platform/runtime.h"
#include "printset/prntinit.h"

namespace printset {

namespace {
constexpr pc::Place WRITE_PLACE{0x0000, 0x0B2E};
}

void write_prntinit(PrinterChoice& choice)
{
    std::vector<std::string> previous;
    // A file that cannot be opened simply has nothing to carry over.
    if (auto old = pc::dos::read_bytes(PRNTINIT_NAME))
        previous = read_previous_lines(
            std::string_view(reinterpret_cast<const char*>(old->data()), old->size()));
    int error = pc::dos::write_bytes_safely(PRNTINIT_NAME, build_prntinit(choice, previous));
    if (error != 0)
        pc::fail(error, WRITE_PLACE);
}

} // namespace printset
