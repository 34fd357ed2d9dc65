// The text a resident host shows on the terminal before its session starts:
// the screen cleared, then each line, bold where marked, ending in CR LF.
// The same bytes are given to the session's screen tracker, so that the
// screen under a later pop-up is known from the first row on.
#pragma once

#include <string>
#include <vector>

namespace pc::resident {

struct StartLine {
    std::string text;
    bool bold = false;
};

std::string start_text_bytes(const std::vector<StartLine>& lines);

} // namespace pc::resident
