// Q-V-RATE.DAT from arbitrary bytes, as the editor reads its colours: a
// short record is a read error, a highlight real outside 16 bits is an
// invalid floating-point operation, anything else gives the colours at
// their places.
#include "check.h"
#include "editor/settings.h"
#include "editor/state.h"
#include "platform/records.h"
#include "platform/runtime.h"

namespace {

constexpr std::size_t AT_BACKGROUND = 17;
constexpr std::size_t AT_FOREGROUND = 19;
constexpr std::size_t AT_HIGHLIGHT = 381;

void check_colours(const orval::SettingsColours& c, std::span<const uint8_t> bytes)
{
    fuzz::check(c.TextBg == pc::get_i16(bytes, AT_BACKGROUND), "background not the word at its place");
    fuzz::check(c.TextFg == pc::get_i16(bytes, AT_FOREGROUND), "text colour not the word at its place");
    auto highlight = pc::real48_trunc16(pc::get_real48(bytes, AT_HIGHLIGHT));
    fuzz::check(highlight && c.HighlightColor == *highlight, "highlight not the real at its place");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    try {
        check_colours(orval::parse_settings(bytes), bytes);
        fuzz::check(size >= std::size_t(orval::SETTINGS_SIZE), "a short record was read without an error");
    } catch (const pc::RuntimeError& e) {
        if (size < std::size_t(orval::SETTINGS_SIZE))
            fuzz::check(e.code() == pc::err::DISK_READ, "a short record is not a read error");
        else
            fuzz::check(e.code() == pc::err::INVALID_FLOAT_OP &&
                            !pc::real48_trunc16(pc::get_real48(bytes, AT_HIGHLIGHT)),
                        "a whole record gave the wrong run-time error");
    }
    return 0;
}
