// Converting GROUP.DAT lines by the columns of its heading row:
// "ABB  --- CONSTITUENT DEPARTMENTS/EMPLOYEES ---"
#include "editor/group_conversion.h"

#include <algorithm>

#include "platform/records.h"

namespace orval {

namespace {

// Splits at every "/" and ",", starting with one empty token, so empty input gives one empty token
// and two separators in a row give an empty token between them. Each token is then cut to three
// characters: "ABC/DEFG,,X" gives "ABC", "DEF", "", "X".
std::vector<std::string> MemberTokens(std::string_view members)
{
    std::vector<std::string> tokens(1);
    for (char c : members) {
        if (c == '/' || c == ',')
            tokens.emplace_back();
        else
            tokens.back().push_back(c);
    }
    for (auto& t : tokens)
        t.resize(std::min<std::size_t>(t.size(), 3));
    return tokens;
}

} // namespace

std::array<uint8_t, GROUP_MEMBERS> GroupMembersFor(std::string_view line,
                                                   const EmployeeAbbreviations& employees)
{
    std::array<uint8_t, GROUP_MEMBERS> members{};
    // A line of five characters or fewer has no member columns, so all ten bytes stay 0.
    if (line.size() <= 5)
        return members;
    const auto tokens = MemberTokens(WithoutBlanks(UpperCase(Columns(line, 6, 49))));
    for (std::size_t m = 0; m < GROUP_MEMBERS && m < tokens.size(); ++m) {
        // An empty token stores 0 without a lookup. Otherwise a positive abbreviation match wins,
        // and the number read from the token is the fallback. Only the low byte is kept, and
        // tokens past the tenth are dropped.
        const int j = tokens[m].empty() ? 0 : employees.LastMatch(tokens[m]);
        members[m] = LowByte(j > 0 ? j : ReadIntOrZero(tokens[m]));
    }
    return members;
}

std::vector<uint8_t> ConvertGroup(std::span<const std::string> lines,
                                  const EmployeeAbbreviations& employees)
{
    std::vector<uint8_t> record(GROUP_DAF_SIZE, 0);
    const std::size_t used = std::min(UsedLineCount(lines), GROUP_COUNT);
    for (std::size_t k = 0; k < used; ++k) {
        const std::string& line = lines[k];
        // The abbreviation goes into the 4-byte slot at 4*k, and an empty line leaves that slot
        // zero. Members follow at 80 + 10*k, so group 2 fills bytes 100-109 and group 19 ends at
        // byte 279.
        if (!line.empty())
            pc::put_pstring(record, 4 * k, 3, WithoutBlanks(UpperCase(Columns(line, 1, 3))));
        const auto members = GroupMembersFor(line, employees);
        std::copy(members.begin(), members.end(),
                  record.begin() + std::ptrdiff_t(GROUP_MEMBERS_OFFSET + GROUP_MEMBERS * k));
    }
    return record;
}

} // namespace orval
