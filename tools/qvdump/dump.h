// What qvdump shows of a file: the layout it was read with, notes about the
// file as a whole (a wrong size, a broken invariant), and its records, each a
// list of named fields. Decoders fill it; printers only render it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace qvdump {

// A field whose bytes lie past the end of a short file.
struct Missing {};
// A string field's significant characters, as code page 437 bytes.
struct Text {
    std::string bytes;
};
// Raw byte codes, shown as three-digit decimal groups (027 064).
struct Codes {
    std::vector<uint8_t> bytes;
};
// Small numbers shown as a plain list (group members).
struct Numbers {
    std::vector<long> values;
};

using Value = std::variant<Missing, long, double, Text, Codes, Numbers>;

struct Field {
    std::string name;
    Value value;
    // The value as people read it (9:00A, a date, a weekday); may be empty.
    std::string shown;
};

struct Record {
    std::string label;      // "record 1", "slot 21", "line 7"
    std::size_t offset = 0; // where its first byte lies in the file
    std::vector<Field> fields;
    // Holds nothing (an empty alarm slot, a line never written): printers
    // leave such records out unless asked for everything.
    bool unused = false;
};

struct Dump {
    std::string layout;      // the file name the layout belongs to: "RECUR.DAF"
    std::string description; // what the file is, in a few words
    std::size_t size = 0;    // bytes in the file
    std::vector<std::string> notes;
    std::vector<Record> records;
};

bool is_missing(const Field& f);

} // namespace qvdump
