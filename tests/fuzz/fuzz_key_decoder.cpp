// The key decoder on arbitrary terminal input, consumed the way the
// terminal host consumes it: decode, wait when the bytes are a prefix,
// take them as they stand at the timeout. Every step must make progress,
// and a key's bytes arriving one at a time must not be taken for
// something else before the key is whole.
#include <string_view>

#include "check.h"
#include "platform/host/key_decoder.h"

namespace {

// The decoder gives up on a sequence this long without its final byte;
// beyond it the bytes are junk, cut wherever the reads happened to end.
constexpr std::size_t LONGEST_SEQUENCE = 32;

void check_prefixes_wait(std::string_view bytes, std::size_t consumed)
{
    if (consumed > LONGEST_SEQUENCE)
        return;
    for (std::size_t k = 1; k < consumed; ++k) {
        pc::Decoded early = pc::decode_key(bytes.substr(0, k));
        fuzz::check(early.result == pc::DecodeResult::Partial,
                    "a prefix of a longer key or sequence is decoded before it is whole");
    }
}

// One step at the front of rest; returns the bytes it used.
std::size_t step(std::string_view rest)
{
    pc::Decoded d = pc::decode_key(rest);
    if (d.result == pc::DecodeResult::Partial) {
        fuzz::check(d.consumed == 0, "a partial result consumed bytes");
        d = pc::decode_key(rest, true);
        fuzz::check(d.result != pc::DecodeResult::Partial, "still partial at the timeout");
    } else {
        check_prefixes_wait(rest, d.consumed);
    }
    fuzz::check(d.consumed >= 1, "no progress");
    fuzz::check(d.consumed <= rest.size(), "consumed more than was there");
    if (d.result == pc::DecodeResult::Accepted && d.is_key)
        fuzz::check(d.key.word != 0, "an accepted key with no key word");
    return d.consumed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::string_view rest = fuzz::as_text(data, size);
    fuzz::check(pc::decode_key({}).result == pc::DecodeResult::Partial, "empty input is not partial");
    while (!rest.empty())
        rest.remove_prefix(step(rest));
    return 0;
}
