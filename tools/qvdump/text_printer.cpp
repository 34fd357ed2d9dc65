// The text form: a heading per file, its notes, then each record with its
// fields one to a line, names aligned, readings in brackets.
#include <algorithm>
#include <cstdio>

#include "platform/host/cp437.h"
#include "tools/qvdump/printers.h"

namespace qvdump {

namespace {

// Quoted, so that trailing blanks show; bytes that are no printable text
// are written as \xHH.
std::string quoted(const std::string& bytes, bool utf8)
{
    std::string out = "\"";
    for (char ch : bytes) {
        auto b = static_cast<uint8_t>(ch);
        // The quote and the backslash are escaped so that a literal backslash cannot be confused
        // with a \xHH escape or end the quoted text early.
        if (b == '"' || b == '\\') {
            out += '\\';
            out += ch;
        } else if (b >= 32 && b < 127) {
            out += ch;
        } else if (b >= 128 && utf8) {
            out += pc::cp437_to_utf8(b);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", b);
            out += buf;
        }
    }
    return out + "\"";
}

std::string list_of(const std::vector<long>& values)
{
    std::string out;
    for (long v : values)
        out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
}

std::string value_text(const Value& v, bool utf8)
{
    if (std::holds_alternative<Missing>(v))
        return "(past the end of the file)";
    if (const long* n = std::get_if<long>(&v))
        return std::to_string(*n);
    if (const double* r = std::get_if<double>(&v))
        return decimal(*r);
    if (const Text* t = std::get_if<Text>(&v))
        return quoted(t->bytes, utf8);
    if (const Codes* c = std::get_if<Codes>(&v))
        return c->bytes.empty() ? "(none)" : code_groups(c->bytes);
    // Numbers is the only alternative left after the earlier checks. An empty list reads "(none)",
    // just as empty Codes do.
    const auto& n = std::get<Numbers>(v);
    return n.values.empty() ? "(none)" : list_of(n.values);
}

void print_record(std::ostream& out, const Record& rec, const PrintOptions& options)
{
    out << rec.label << " (byte " << rec.offset << ")\n";
    // The width is the longest field name. Padding each name to width plus 2 makes every value
    // start two columns past the longest name. With "day" and "month", the width is 5 and "day"
    // gets 4 spaces.
    std::size_t width = 0;
    for (const Field& f : rec.fields)
        width = std::max(width, f.name.size());
    for (const Field& f : rec.fields) {
        out << "  " << f.name << std::string(width - f.name.size() + 2, ' ')
            << value_text(f.value, options.utf8);
        if (!f.shown.empty())
            out << " (" << f.shown << ")";
        out << '\n';
    }
}

} // namespace

void print_text(std::ostream& out, const FileDump& file, const PrintOptions& options)
{
    const Dump& d = file.dump;
    out << file.path << ": " << d.layout << " (" << d.description << "), " << d.size
        << " bytes\n";
    for (const std::string& note : d.notes)
        out << "note: " << note << '\n';
    std::size_t left_out = 0;
    for (const Record& rec : d.records) {
        // Records marked unused are skipped unless the --all option is set. They are counted so
        // that one summary line can report them.
        if (rec.unused && !options.all) {
            ++left_out;
            continue;
        }
        print_record(out, rec, options);
    }
    if (left_out > 0)
        out << "(" << left_out << " empty " << (left_out == 1 ? "record" : "records")
            << " not shown; --all shows them)\n";
}

std::string code_groups(const std::vector<uint8_t>& bytes)
{
    std::string out;
    for (uint8_t b : bytes) {
        char buf[8];
        // Each byte is written as three zero-padded digits, separated by spaces, so the bytes 7
        // and 200 give "007 200".
        std::snprintf(buf, sizeof buf, "%s%03u", out.empty() ? "" : " ", unsigned{b});
        out += buf;
    }
    return out;
}

std::string decimal(double v)
{
    char buf[40];
    // %.12g keeps at most 12 significant digits and drops trailing zeros, so 0.1 prints as "0.1".
    // Very large or very small values switch to exponent form.
    std::snprintf(buf, sizeof buf, "%.12g", v);
    return buf;
}

} // namespace qvdump
