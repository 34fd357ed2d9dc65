// PRNTINIT on disk: the previous file is read for the lines it carries
// over, and the new one replaces it only once it is completely written.
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/runtime.h"
#include "printset/prntinit.h"

namespace printset {

namespace {
constexpr pc::Place WRITE_PLACE{0x0000, 0x0B2E};
}

void write_prntinit(PrinterChoice& choice)
{
    // A file that cannot be opened simply has nothing to carry over. The
    // old file is streamed and only the lines it carries over are read,
    // however long the file or its lines are.
    std::vector<std::string> previous;
    pc::dos::TextReader old;
    if (old.open(PRNTINIT_NAME))
        while (!old.eof() && previous.size() < PRNTINIT_LINES)
            previous.push_back(old.read_line(PRNTINIT_LINE_MAX));
    int error = pc::dos::write_bytes_safely(PRNTINIT_NAME, build_prntinit(choice, previous));
    if (error != 0)
        pc::fail(error, WRITE_PLACE);
}

} // namespace printset
