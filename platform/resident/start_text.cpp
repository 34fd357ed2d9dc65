// Terminal bytes of the text shown before a hosted session starts.
#include "platform/resident/start_text.h"

namespace pc::resident {

std::string start_text_bytes(const std::vector<StartLine>& lines)
{
    std::string out = "\x1b[0m\x1b[H\x1b[2J";
    for (const StartLine& l : lines) {
        if (l.bold)
            out += "\x1b[1m" + l.text + "\x1b[0m";
        else
            out += l.text;
        out += "\r\n";
    }
    return out;
}

} // namespace pc::resident
