// The JSON form: an array of files; each file has its layout, size, notes
// and records; each field is an object with its value and, where there is
// one, the reading people use ("shown"). Text fields hold code page 437
// bytes and come out as the Unicode characters they stand for.
#include <cstdio>

#include "platform/host/cp437.h"
#include "tools/qvdump/printers.h"

namespace qvdump {

namespace {

void escape_byte(std::string& out, uint8_t b)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", unsigned{b});
    out += buf;
}

// Our own texts (names, notes, paths): already UTF-8.
std::string json_string(const std::string& s)
{
    // Bytes at 128 and above pass through unchanged, because these strings are already UTF-8. Only
    // the quote, the backslash and the control bytes are escaped.
    std::string out = "\"";
    for (char ch : s) {
        auto b = static_cast<uint8_t>(ch);
        if (ch == '"' || ch == '\\')
            out += std::string("\\") + ch;
        else if (b < 32 || b == 127)
            escape_byte(out, b);
        else
            out += ch;
    }
    return out + "\"";
}

// A file's text: code page 437 bytes.
std::string json_cp437(const std::string& s)
{
    // Unlike json_string, each byte at 128 and above is replaced by its UTF-8 form through
    // cp437_to_utf8, so one file byte may become several output bytes.
    std::string out = "\"";
    for (char ch : s) {
        auto b = static_cast<uint8_t>(ch);
        if (ch == '"' || ch == '\\')
            out += std::string("\\") + ch;
        else if (b < 32 || b == 127)
            escape_byte(out, b);
        else if (b >= 128)
            out += pc::cp437_to_utf8(b);
        else
            out += ch;
    }
    return out + "\"";
}

// Serves both the uint8_t code bytes and the long numbers. std::to_string promotes a uint8_t to
// int, so a code prints as a decimal number, not as a character: bytes 27 and 64 give [27, 64].
template <typename T>
std::string json_array(const std::vector<T>& values)
{
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + std::to_string(values[i]);
    return out + "]";
}

std::string json_value(const Value& v)
{
    // A missing field adds a second key to the field object, after "value". This only works
    // because print_record writes the result straight after "\"value\": " inside an object that is
    // still open.
    if (std::holds_alternative<Missing>(v))
        return "null, \"missing\": true";
    if (const long* n = std::get_if<long>(&v))
        return std::to_string(*n);
    if (const double* r = std::get_if<double>(&v))
        return decimal(*r);
    if (const Text* t = std::get_if<Text>(&v))
        return json_cp437(t->bytes);
    if (const Codes* c = std::get_if<Codes>(&v))
        return json_array(c->bytes);
    // Numbers is the only alternative left once the five tests above have failed, so std::get
    // cannot throw here.
    return json_array(std::get<Numbers>(v).values);
}

void print_record(std::ostream& out, const Record& rec)
{
    // Fields become one object keyed by field name, and each field is an object holding its value
    // plus "shown" when that text is not empty.
    out << "      {\"label\": " << json_string(rec.label) << ", \"offset\": " << rec.offset
        << ", \"fields\": {";
    for (std::size_t i = 0; i < rec.fields.size(); ++i) {
        const Field& f = rec.fields[i];
        out << (i ? ", " : "") << json_string(f.name) << ": {\"value\": " << json_value(f.value);
        if (!f.shown.empty())
            out << ", \"shown\": " << json_string(f.shown);
        out << "}";
    }
    out << "}}";
}

void print_file(std::ostream& out, const FileDump& file, const PrintOptions& options)
{
    const Dump& d = file.dump;
    out << "  {\n    \"file\": " << json_string(file.path) << ",\n    \"layout\": "
        << json_string(d.layout) << ",\n    \"description\": " << json_string(d.description)
        << ",\n    \"size\": " << d.size << ",\n    \"notes\": [";
    for (std::size_t i = 0; i < d.notes.size(); ++i)
        out << (i ? ", " : "") << json_string(d.notes[i]);
    out << "],\n    \"records\": [";
    // Records marked unused are skipped unless options.all is set, and their count is written out
    // so a reader knows that records were left out. first puts the separator before every record
    // except the first.
    std::size_t left_out = 0;
    bool first = true;
    for (const Record& rec : d.records) {
        if (rec.unused && !options.all) {
            ++left_out;
            continue;
        }
        out << (first ? "\n" : ",\n");
        print_record(out, rec);
        first = false;
    }
    // With no records printed the array stays "[]" on one line; otherwise the closing bracket goes
    // on its own indented line.
    out << (first ? "" : "\n    ") << "],\n    \"empty_records_left_out\": " << left_out
        << "\n  }";
}

} // namespace

void print_json(std::ostream& out, const std::vector<FileDump>& files, const PrintOptions& options)
{
    out << "[";
    for (std::size_t i = 0; i < files.size(); ++i) {
        out << (i ? ",\n" : "\n");
        print_file(out, files[i], options);
    }
    // An empty list of files prints "[]".
    out << (files.empty() ? "]\n" : "\n]\n");
}

} // namespace qvdump
