// Rendering a dump: as text for people, or as JSON for programs. Both show
// the same records, fields and notes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/qvdump/dump.h"

namespace qvdump {

struct PrintOptions {
    bool all = false;  // show the records that hold nothing too
    bool utf8 = true;  // the terminal takes UTF-8 (else bytes above 127 are escaped)
};

struct FileDump {
    std::string path;
    Dump dump;
};

void print_text(std::ostream& out, const FileDump& file, const PrintOptions& options);
// One JSON array with an object for each file.
void print_json(std::ostream& out, const std::vector<FileDump>& files, const PrintOptions& options);

// Three-digit decimal groups: 027 064.
std::string code_groups(const std::vector<uint8_t>& bytes);
// Enough digits to read back the 6-byte real's value.
std::string decimal(double v);

} // namespace qvdump
