// Q-V-RATE.DAT from arbitrary bytes, as PINGAL reads its employee
// abbreviations: a run-time error for a short file, else twenty tags that
// fit their field and match the bytes at their place.
#include "alarm/alarm_files.h"
#include "check.h"
#include "platform/records.h"
#include "platform/runtime.h"
#include "sandbox.h"

namespace {

constexpr std::size_t SETTINGS_SIZE = 947;
constexpr std::size_t AT_ABBREVIATIONS = 867;

void check_abbreviations(const pingal::Abbreviations& a, std::span<const uint8_t> bytes)
{
    for (std::size_t j = 0; j < a.size(); ++j) {
        fuzz::check(a[j].size() <= pingal::TAG_MAX, "abbreviation longer than its field");
        std::size_t at = AT_ABBREVIATIONS + (pingal::TAG_MAX + 1) * j;
        fuzz::check(a[j] == pc::get_pstring(bytes, at, pingal::TAG_MAX),
                    "abbreviation not the bytes at its place");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzz::sandbox().write("Q-V-RATE.DAT", fuzz::as_text(data, size));
    try {
        auto a = pingal::read_employee_abbreviations();
        fuzz::check(size >= SETTINGS_SIZE, "a short Q-V-RATE.DAT was read without an error");
        check_abbreviations(a, {data, size});
    } catch (const pc::RuntimeError& e) {
        fuzz::check(size < SETTINGS_SIZE, "a whole Q-V-RATE.DAT gave a run-time error");
        fuzz::check(e.code() == pc::err::DISK_READ, "a short Q-V-RATE.DAT is not a read error");
    }
    return 0;
}
