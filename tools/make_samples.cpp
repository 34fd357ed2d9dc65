// Writes the sample scheduler directory: the settings record, the data files
// laid out under the editor's column headings, the help files, the custom
// report model, a letter and a day of alarms. The names and people in it
// are made up.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/records.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* USAGE =
    "Usage: make_samples DIRECTORY\n"
    "Writes the sample scheduler files into DIRECTORY (created when missing).\n";

// ---- Building blocks ------------------------------------------------------

// A text placed at a 1-based column.
struct At {
    // Columns are 1-based, so column 1 is index 0 of the line; column 0 is not valid.
    std::size_t column;
    std::string_view text;
};

// One fixed-column line: each text at its column, blanks between, none at
// the end. The columns are those of the headings the editor draws above.
std::string columns(std::initializer_list<At> fields)
{
    std::string line;
    for (const auto& f : fields) {
        // Fields are expected in rising column order: a line shorter than the field's column is
        // first padded with blanks, then replace writes exactly the text's length there. Example:
        // {1, "SAL"} gives "SAL", {6, "JD/MK,3"} pads it to "SAL  " and appends, giving "SAL
        // JD/MK,3".
        if (line.size() < f.column - 1)
            line.resize(f.column - 1, ' ');
        // A field that lands on earlier text overwrites it for its own length only.
        line.replace(f.column - 1, f.text.size(), f.text);
    }
    // Trailing blanks are dropped, so a line never ends in padding left by an empty last field or
    // by a text that itself ends in blanks.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

std::vector<uint8_t> text_file(const std::vector<std::string>& lines)
{
    // Joins the lines with pc::dos::join_text and copies its characters unchanged into a byte
    // vector.
    std::string joined = pc::dos::join_text(lines);
    return {joined.begin(), joined.end()};
}

// A file name relative to the target directory and the exact bytes written there.
struct SampleFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// ---- Settings record --------------------------------------------------------

constexpr std::size_t SETTINGS_SIZE = 995;
// Byte offsets inside the settings record.
constexpr std::size_t SETTING_BACKGROUND = 17;
constexpr std::size_t SETTING_FOREGROUND = 19;
constexpr std::size_t SETTING_HIGHLIGHT = 381;
constexpr std::size_t EMPLOYEE_ABBREVIATIONS = 867;

// Entry 4 is JD and entry 7 is MK, as the group example in GROUP.DAT needs.
const std::vector<std::string> EMPLOYEES{"ALB", "RT", "SK", "JD", "PW", "LN", "MK"};

std::vector<uint8_t> settings_record()
{
    // Every byte not set below stays zero; the two colours go in as 16-bit integers and the
    // highlight colour as a 6-byte real.
    std::vector<uint8_t> r(SETTINGS_SIZE, 0);
    pc::put_i16(r, SETTING_BACKGROUND, 1); // blue
    pc::put_i16(r, SETTING_FOREGROUND, 15); // bright white
    pc::put_real48(r, SETTING_HIGHLIGHT, *pc::double_to_real48(14.0)); // yellow
    // The seven abbreviations sit 4 bytes apart from offset 867, each at most 3 characters: JD,
    // entry 4, lands at 867 + 4*3 = 879 and MK, entry 7, at 867 + 4*6 = 891.
    for (std::size_t j = 0; j < EMPLOYEES.size(); ++j)
        pc::put_pstring(r, EMPLOYEE_ABBREVIATIONS + 4 * j, 3, EMPLOYEES[j]);
    return r;
}

// ---- Data files under their headings ------------------------------------------

// Description 1-37, MO 39, DA 42, start 45, end 51, type 57, employee 60,
// weekdays S M T W T F S at 66 to 78.
std::vector<std::string> recur_lines()
{
    // Weekday columns run two apart from 66, so 68 is Monday, 76 Friday and 78 Saturday; the
    // budget review's 1 in column 68 limits it to the first Monday, and the backup's leading !
    // flags it as important, as the recurring-events help explains. The staff meeting names its
    // employee by number (2), the others by abbreviation.
    return {
        columns({{1, "Staff meeting"}, {39, "01"}, {42, "15"}, {45, "9:00"}, {51, "10:30a"},
                 {57, "Y"}, {60, "2"}, {68, "X"}}),
        columns({{1, "Payroll checks to the bank"}, {42, "15"}, {45, "10:00a"}, {57, "M"},
                 {60, "JD"}}),
        columns({{1, "Weekly sales meeting"}, {45, "8:30a"}, {51, "9:30a"}, {57, "W"},
                 {60, "MK"}, {76, "X"}}),
        columns({{1, "Budget review, first Monday"}, {45, "2:00p"}, {51, "3:30p"}, {57, "W"},
                 {60, "ALB"}, {68, "1"}}),
        columns({{1, "Quarterly tax deposit"}, {39, "04"}, {42, "15"}, {57, "Y"}, {60, "RT"}}),
        columns({{1, "Renew the office lease"}, {39, "10"}, {42, "01"}, {45, "11:00a"},
                 {57, "Y"}, {60, "ALB"}}),
        columns({{1, "!Back up the office computer"}, {45, "5:00p"}, {57, "W"}, {78, "X"}}),
    };
}

std::vector<std::string> group_lines()
{
    // Group abbreviation at column 1 and members from column 6, mixing slash and comma separators,
    // with one blank after a comma and, in SAL, a number after the abbreviations.
    return {
        columns({{1, "SAL"}, {6, "JD/MK,3"}}),
        columns({{1, "OFC"}, {6, "ALB/RT/SK"}}),
        columns({{1, "ACC"}, {6, "PW, LN"}}),
        columns({{1, "ALL"}, {6, "ALB/RT/SK/JD/PW/LN/MK"}}),
    };
}

// The six texts of one two-line entry in an address file, in the order address_lines places them.
struct Address {
    std::string_view abbreviation, name, street, percent, line2, city;
};

// Each entry on two lines: abbreviation 1, name 6, address 1 at 43; then
// percentage 1-4, address 2 at 6, city, state and ZIP at 43.
std::vector<std::string> address_lines(const std::vector<Address>& entries)
{
    std::vector<std::string> lines;
    for (const auto& a : entries) {
        // Each entry gives two lines, so n entries make 2n lines; an empty text leaves its columns
        // blank.
        lines.push_back(columns({{1, a.abbreviation}, {6, a.name}, {43, a.street}}));
        lines.push_back(columns({{1, a.percent}, {6, a.line2}, {43, a.city}}));
    }
    return lines;
}

std::vector<std::string> insurer_lines()
{
    // Percentages are right-aligned in three characters, so 80 and 75 carry a leading blank to
    // line up under 100.
    return address_lines({
        {"LKM", "Lakeside Mutual Insurance Co.", "1200 Harbor Way, Suite 4", " 80", "Claims Department",
         "Port Ellis, OR  97999"},
        {"GPA", "Granite Peak Assurance", "45 Quarry Road", " 75", "P.O. Box 318", "Millbrook, VT  05999"},
        {"CSH", "Cedar State Health Plan", "900 Commerce Plaza", "100", "Attn: Provider Services",
         "Fairview, KS  66999"},
    });
}

std::vector<std::string> payee_lines()
{
    // Payees have no percentage, so each second line starts with blanks up to column 6, or up to
    // column 43 when the second address line is empty too.
    return address_lines({
        {"ELC", "Riverton Electric Cooperative", "77 Dam Street", "", "Customer Accounts",
         "Riverton, WY  82999"},
        {"OFF", "Brightline Office Supply", "310 Market Avenue", "", "", "Oak Hollow, TN  37999"},
        {"LND", "Elmwood Property Management", "18 Linden Court", "", "Suite 200",
         "Elmwood, IL  61999"},
    });
}

// Category 1-3, description from 6. The file may hold no blank lines.
std::vector<std::string> income_expense_lines()
{
    return {
        columns({{1, "SAL"}, {6, "Sales income"}}),
        columns({{1, "FEE"}, {6, "Service fees"}}),
        columns({{1, "INT"}, {6, "Interest earned"}}),
        columns({{1, "RNT"}, {6, "Rent"}}),
        columns({{1, "UTL"}, {6, "Utilities"}}),
        columns({{1, "PAY"}, {6, "Payroll"}}),
        columns({{1, "OFS"}, {6, "Office supplies"}}),
        columns({{1, "TRV"}, {6, "Travel"}}),
        columns({{1, "INS"}, {6, "Insurance"}}),
    };
}

// Abbreviation 1-3, description 6-30, category 33-40, account or rate 43-54.
std::vector<std::string> code_lines()
{
    // The last column holds either an account number or a rate with its unit, such as 35.00/hr.
    return {
        columns({{1, "CON"}, {6, "Consultation"}, {33, "SERVICE"}, {43, "4010"}}),
        columns({{1, "TRN"}, {6, "Training session"}, {33, "SERVICE"}, {43, "4020"}}),
        columns({{1, "TRV"}, {6, "Travel time"}, {33, "EXPENSE"}, {43, "35.00/hr"}}),
        columns({{1, "MTL"}, {6, "Materials"}, {33, "EXPENSE"}, {43, "5100"}}),
        columns({{1, "MIL"}, {6, "Mileage"}, {33, "EXPENSE"}, {43, ".31/mile"}}),
    };
}

// Abbreviation 1-3, description 6-30, code 65-73.
std::vector<std::string> diagnosis_lines()
{
    // Descriptions end by column 30 and codes start at 65, so columns 31 to 64 stay blank.
    return {
        columns({{1, "CHK"}, {6, "Routine check-up"}, {65, "CHK-100"}}),
        columns({{1, "FUP"}, {6, "Follow-up visit"}, {65, "FUP-110"}}),
        columns({{1, "EVL"}, {6, "Initial evaluation"}, {65, "EVL-200"}}),
        columns({{1, "CNS"}, {6, "Counselling session"}, {65, "CNS-300"}}),
    };
}

// The first line is a title the editor skips; the rest is shown as it is.
std::vector<std::string> merge_field_lines()
{
    // Each field is a name between ampersands; the sample letter uses seven of them.
    return {
        "QUILLON MERGE FIELDS",
        "",
        "        MERGE FIELDS THAT MAY BE USED IN LETTERS",
        "",
        "  &NAME&       full name of the person written to",
        "  &FIRST&      first name",
        "  &ADDR1&      first address line",
        "  &ADDR2&      second address line",
        "  &CITY&       city, state and ZIP",
        "  &DATE&       today's date, written out",
        "  &EVENT&      description of the scheduled event",
        "  &EVDATE&     date of the scheduled event",
        "  &EVTIME&     time of the scheduled event",
        "  &EMP&        employee responsible for the event",
        "",
        "  Type each field exactly as shown, ampersands included.",
    };
}

// ---- Texts ------------------------------------------------------------------

std::vector<std::string> sample_report_lines()
{
    // A blank report model: headings and column rules with empty lines under them for the figures.
    return {
        "                         CUSTOM REPORT",
        "",
        "Report title:",
        "Prepared for:",
        "Period covered:        to",
        "",
        "EVENTS SCHEDULED",
        "  Date      Time     Event                                   Employee",
        "  --------  -------  --------------------------------------  --------",
        "",
        "",
        "INCOME AND EXPENSES BY CATEGORY",
        "  Cat  Description                      Income      Expense",
        "  ---  ---------------------------  ----------   ----------",
        "",
        "",
        "NOTES",
        "",
    };
}

std::vector<std::string> recur_help_lines()
{
    // Written to T0.HLP by sample_files; it documents the column layout that recur_lines fills.
    return {
        "                FREQUENTLY SCHEDULED OR RECURRING EVENTS",
        "",
        "Each line is one event.  Press Tab to jump from one column to the next.",
        "",
        "  EVENT       what happens, up to 37 characters.  Start it with ! to flag",
        "              the event as important.",
        "  MO DA       month and day for a yearly event; day alone for a monthly one.",
        "  TIME TIME   start and end time, such as 9:00 or 10:30a; 1:00 to 6:59",
        "              without a or p means the afternoon.",
        "  TYP         Y yearly, M monthly (the default), W weekly.",
        "  EMP         abbreviation of the employee, as in the settings, or a number.",
        "  S M T W T F S   mark the weekday with X for every week, or with a digit",
        "              1 to 5 for that week of the month only.",
        "",
        "Save with F6.  The scheduler reads the events the next time it starts.",
    };
}

std::vector<std::string> group_help_lines()
{
    // Written to TF.HLP; its limits are ten members per group and 20 groups, and GROUP.DAT's four
    // lines, the largest with seven members, stay within them.
    return {
        "                               GROUPS",
        "",
        "Each line names one group of up to ten departments or employees.",
        "",
        "  ABB         abbreviation of the group, up to 3 characters.",
        "  CONSTITUENT the abbreviations of its members, separated by a slash",
        "              or a comma, for example  JD/MK/RT",
        "",
        "At most 20 groups are used.  Save with F6.",
    };
}

std::vector<std::string> general_help_lines()
{
    return {
        "                          EDITING TEXT FILES",
        "",
        "  Arrows, PgUp, PgDn, Home and End move through the text.",
        "  Ins switches between insert and overwrite.",
        "  F3 refills the paragraph, F4 sets the line width.",
        "  F5 lists the merge fields for letters.",
        "  F6 saves the file, ESC leaves it without saving.",
        "  ^K starts a block command: B and K mark, C copy, V move, Y erase.",
        "  ^Q F finds a text, ^L finds it again.",
        "  ^P before a control character puts it into the text.",
    };
}

std::vector<std::string> letter_lines()
{
    // Uses only merge fields listed in M-QVMERG.DAT.
    return {
        "                                        Brightwater Consulting",
        "                                        410 Juniper Street",
        "                                        Oak Hollow, TN  37999",
        "",
        "&DATE&",
        "",
        "&NAME&",
        "&ADDR1&",
        "&CITY&",
        "",
        "Dear &FIRST&:",
        "",
        "This is a reminder of your appointment on &EVDATE& at &EVTIME&.",
        "If that time no longer suits you, please call our office and we",
        "will gladly find another.",
        "",
        "Sincerely,",
        "",
        "",
        "Janet Doyle",
    };
}

// ---- Alarms -------------------------------------------------------------------

constexpr std::size_t ALARM_RECORD_SIZE = 1031;
// Each slot holds a time, an event of up to 40 characters and a tag of up to 3.
constexpr std::size_t ALARM_SLOTS = 21;
// Time written into every slot past the listed alarms.
constexpr int16_t EMPTY_TIME = 2401;

// Days counted from 1 January of year 60 of the twentieth century (day 1),
// the scheduler's date stamp.
int16_t day_stamp(int year, int month, int day)
{
    // Days in the months before each month of a common year; 29 February is added separately
    // below.
    static constexpr int before_month[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // Only the last two digits of the year count: 00 to 40 become 2000 to 2040 and 41 to 99 stay
    // in the 1900s; after the subtraction of 60, y counts years since 1960.
    int y = year % 100;
    if (y < 41)
        y += 100;
    int c = before_month[month - 1];
    y -= 60;
    // (y - 1) / 4 counts leap years after 1960 and before year y, and the step for y > 0 adds 1960
    // itself. Example for 12 December 2026: y = 66, 365*66 + 16 + 334 + 12 = 24452, plus 1 gives
    // 24453; 66 is not a multiple of 4, so no more is added. 1 January 1960 gives 0 + 0 + 0 + 1 =
    // 1.
    int stamp = 365 * y + (y - 1) / 4 + c + day;
    if (y > 0)
        ++stamp;
    // c is 59 or more from March on, so 29 February counts only for dates after it in a leap year.
    if (y % 4 == 0 && c >= 59)
        ++stamp;
    return static_cast<int16_t>(stamp);
}

struct Alarm {
    int16_t time;
    std::string_view event;
    std::string_view tag;
};

// The alarms for 12 December 2026 (the day the tests' clock starts on).
std::vector<uint8_t> alarm_record()
{
    const std::vector<Alarm> alarms{
        {900, "Staff meeting", "JD"},
        {1030, "Call Lakeside Mutual about the claim", "MK"},
        {1200, "Lunch with the suppliers", ""},
        {1430, "Review the monthly budget", "ALB"},
        {1645, "Back up the office computer", "RT"},
    };
    // Zero-filled; the date stamp takes the first two bytes, times follow at 2 + 2i, events at 86
    // + 41i and tags at 947 + 4i, so the 21st tag ends at 947 + 84 = 1031, the record size, and
    // bytes 44 to 85 stay zero.
    std::vector<uint8_t> r(ALARM_RECORD_SIZE, 0);
    pc::put_i16(r, 0, day_stamp(2026, 12, 12));
    for (std::size_t i = 0; i < ALARM_SLOTS; ++i) {
        // Slots past the five alarms get EMPTY_TIME and empty texts, so all 21 slots are written.
        const Alarm a = i < alarms.size() ? alarms[i] : Alarm{EMPTY_TIME, "", ""};
        pc::put_i16(r, 2 + 2 * i, a.time);
        pc::put_pstring(r, 86 + 41 * i, 40, a.event);
        pc::put_pstring(r, 947 + 4 * i, 3, a.tag);
    }
    return r;
}

// Pairs each file name with its contents; main writes them in this order.
std::vector<SampleFile> sample_files()
{
    return {
        {"Q-V-RATE.DAT", settings_record()},
        {"RECUR.DAT", text_file(recur_lines())},
        {"GROUP.DAT", text_file(group_lines())},
        {"M-QVINSR.DAT", text_file(insurer_lines())},
        {"M-QVPAYE.DAT", text_file(payee_lines())},
        {"INCEXPNS.DAT", text_file(income_expense_lines())},
        {"M-QVCODE.DAT", text_file(code_lines())},
        {"M-QVDIAG.DAT", text_file(diagnosis_lines())},
        {"M-QVMERG.DAT", text_file(merge_field_lines())},
        {"SAMPLE.RPT", text_file(sample_report_lines())},
        {"T0.HLP", text_file(recur_help_lines())},
        {"TF.HLP", text_file(group_help_lines())},
        {"XX.HLP", text_file(general_help_lines())},
        {"LETTER.TXT", text_file(letter_lines())},
        {"ALARM.DAT", alarm_record()},
    };
}

} // namespace

int main(int argc, char** argv)
{
    // A single argument that does not start with - is the directory; --help prints the usage on
    // standard output and exits 0, any other call prints it on standard error and exits 2. A
    // directory whose name starts with - has to be given as ./-name.
    if (argc != 2 || std::string_view(argv[1]).starts_with("-")) {
        std::fputs(USAGE, argc == 2 && std::string_view(argv[1]) == "--help" ? stdout : stderr);
        return argc == 2 && std::string_view(argv[1]) == "--help" ? 0 : 2;
    }
    fs::path dir = argv[1];
    std::error_code ec;
    // create_directories reports no error when the directory already exists.
    fs::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "make_samples: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    dir = fs::absolute(dir, ec);
    for (const auto& file : sample_files()) {
        fs::path target = dir / file.name;
        // write_bytes_safely returns 0 on success and otherwise a DOS error number; the first
        // failure ends the run with status 1, and the files already written stay in place.
        int code = pc::dos::write_bytes_safely(target.string(), file.bytes);
        if (code != 0) {
            std::fprintf(stderr, "make_samples: cannot write %s (DOS error %d)\n", target.c_str(), code);
            return 1;
        }
    }
    return 0;
}
