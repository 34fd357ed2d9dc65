// The layout table of the scheduler's data files and its lookup.
#include "editor/layouts.h"

#include <algorithm>

namespace orval {

namespace {

using enum LayoutKind;
using enum EditionRule;
using enum LayoutRows;

// clang-format off
constexpr std::array<LayoutEntry, 13> TABLE{{
    {1, ByName, {"M-QVINSR.DAT", "M-QVPAYE.DAT"}, Any, Two,
     "ABB  ----------- PAYEE NAME ------------  ----------- ADDRESS 1 -------------",
     "     ----------- ADDRESS 2 -------------  -------- CITY, STATE  ZIP ---------",
     "ABB  ------INSURANCE COMPANY NAME ------  ----------- ADDRESS 1 -------------",
     " %   ----------- ADDRESS 2 -------------  -------- CITY, STATE  ZIP ---------"},
    {2, Template, {}, Any, Two,
     "Caution: Entering dates in this editing routine will cause scheduling errors ",
     "ABB  ----EVENT DESCRIPTION----  INTVL TYP --DATE---  --------NOTES-----------", {}, {}},
    {3, ByName, {"M-QVSERV.DAT"}, Any, Two,
     "ABB          DESCRIPTION          TYPE       CHARGE        UN   PROCEDURE",
     "---  -------------------------  --------  ---OR RATE--     --   ---CODE---", {}, {}},
    {4, DataBase, {}, Any, One,
     "--ABBR--  ---------SUBJECT---------", {}, {}, {}},
    {5, ByName, {"RECUR.DAT"}, Any, Two,
     "NOTE: It is very IMPORTANT that you read the instructions concerning this file",
     "----FREQUENT OR RECURRING EVENT------ MO DA TIME- TIME TYP EMP   S M T W T F S", {}, {}},
    {6, ByName, {"GROUP.DAT"}, Any, Two,
     "Each  department/employee  should be separated from the next by a slash,  \"/\" ",
     "ABB  --- CONSTITUENT DEPARTMENTS/EMPLOYEES ---                                ", {}, {}},
    {7, ByName, {"INCEXPNS.DAT"}, Any, Two,
     "                NOTE: There may be NO blank lines in this file                ",
     "CAT  ------ DESCRIPTION ------                                                ", {}, {}},
    {8, ByName, {"M-QVDIAG.DAT"}, Any, Two,
     "ABB          DESCRIPTION                                        DIAGNOSIS",
     "---  -------------------------                                  ---CODE--", {}, {}},
    {9, ByName, {"M-QVCODE.DAT"}, Voq, OneAndEmpty,
     "ABB  -------DESCRIPTION-------  --CAT---  -ACCOUNT #--", {}, {}, {}},
    {10, ByName, {"M-QVCODE.DAT"}, Uz, OneAndEmpty,
     "ABB  -------DESCRIPTION-------  --CAT---", {}, {}, {}},
    {11, ByName, {"M-QVCODE.DAT"}, NeitherVoqNorUz, OneAndEmpty,
     "ABB  -------DESCRIPTION-------  --CAT---  -ACCT#/RATE-", {}, {}, {}},
    {12, ByName, {"M-QVLITG.DAT", "M-QVCONF.DAT"}, NeitherVoqNorUz, OneAndEmpty,
     "CATEGORY  -------DESCRIPTION-------", {}, {}, {}},
    {13, ByName, {"M-QVTAX.DAT"}, Any, OneAndEmpty,
     "     SALARY EQUALS or EXCEEDS   --RATE--  ---PLUS----", {}, {}, {}},
}};
// clang-format on

// Names that open the heading block; M-QVLITG.DAT and M-QVCONF.DAT under
// editions VOQ and UZ are among them but match no entry, so they get two
// empty rows above the text.
constexpr std::array<std::string_view, 11> HEADER_NAMES{
    "M-QVCODE.DAT", "M-QVSERV.DAT", "M-QVLITG.DAT", "M-QVPAYE.DAT", "M-QVCONF.DAT", "M-QVDIAG.DAT",
    "M-QVINSR.DAT", "INCEXPNS.DAT", "M-QVTAX.DAT",  "RECUR.DAT",    "GROUP.DAT"};

// Exact, case-sensitive comparison. The NeitherVoqNorUz rule uses it, and so does the choice of
// the alternative address rows in HeadingLines, so an edition such as "voq" counts as neither.
bool IsVoqOrUz(std::string_view edition)
{
    return edition == "VOQ" || edition == "UZ";
}

// Entries 9, 10 and 11 all name M-QVCODE.DAT. Their three rules are disjoint and cover every
// edition, so exactly one of them applies: "VOQ" gives entry 9, "UZ" entry 10, anything else entry
// 11.
bool EditionMatches(EditionRule rule, std::string_view edition)
{
    switch (rule) {
    case Any: return true;
    case Voq: return edition == "VOQ";
    case Uz: return edition == "UZ";
    case NeitherVoqNorUz: return !IsVoqOrUz(edition);
    }
    // Reached only for a value outside the enumerators; such an entry never applies.
    return false;
}

// Template and DataBase entries apply on their flag alone, whatever the name. If both flags are
// set, entries 2 and 4 both apply.
bool Applies(const LayoutEntry& e, const LayoutChoice& c)
{
    switch (e.kind) {
    case Template: return c.IsTemplate;
    case DataBase: return c.IsDataBase;
    case ByName: break;
    }
    // Single-name entries leave their second name slot as an empty string_view. Without the
    // emptiness test, an empty ShortName would match each of them.
    const bool named = !c.ShortName.empty() &&
                       std::find(e.names.begin(), e.names.end(), c.ShortName) != e.names.end();
    // This edition test is why M-QVLITG.DAT and M-QVCONF.DAT under "VOQ" or "UZ" fail entry 12 and
    // get no rows.
    return named && EditionMatches(e.edition, c.Edition);
}

} // namespace

// The span views the constexpr table, which has static storage, so the entry pointers that
// LayoutsFor returns never dangle.
std::span<const LayoutEntry> LayoutTable()
{
    return TABLE;
}

// The flags are tested first. A name must equal a HEADER_NAMES string exactly, in the same case.
bool EntersHeaderBlock(const LayoutChoice& c)
{
    return c.IsDataBase || c.IsTemplate ||
           std::find(HEADER_NAMES.begin(), HEADER_NAMES.end(), c.ShortName) != HEADER_NAMES.end();
}

// Pointers into TABLE, in table order; several can apply when a flag and a name both select
// entries.
std::vector<const LayoutEntry*> LayoutsFor(const LayoutChoice& c)
{
    std::vector<const LayoutEntry*> found;
    if (!EntersHeaderBlock(c))
        return found;
    for (const LayoutEntry& e : TABLE)
        if (Applies(e, c))
            found.push_back(&e);
    return found;
}

// Two gives both rows, OneAndEmpty gives row 1 plus an empty string, and One gives row 1 alone.
// For example, M-QVCODE.DAT under "UZ" selects entry 10 and yields its "ABB ... --CAT---" row
// followed by "".
std::vector<std::string> HeadingLines(const LayoutChoice& c)
{
    std::vector<std::string> lines;
    for (const LayoutEntry* e : LayoutsFor(c)) {
        // Only entry 1 has alternative rows. So M-QVINSR.DAT or M-QVPAYE.DAT under "VOQ" or "UZ"
        // gets the insurance-company rows, and under other editions the payee rows.
        const bool alt = !e->row1_voq_uz.empty() && IsVoqOrUz(c.Edition);
        lines.emplace_back(alt ? e->row1_voq_uz : e->row1);
        if (e->rows == Two)
            lines.emplace_back(alt ? e->row2_voq_uz : e->row2);
        else if (e->rows == OneAndEmpty)
            lines.emplace_back();
    }
    return lines;
}

} // namespace orval
