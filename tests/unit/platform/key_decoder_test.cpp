// Key decoder: terminal byte sequences to BIOS key words and shift state.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/key_decoder.h"
#include "platform/keyboard.h"

namespace {

using namespace std::literals;
using pc::DecodeResult;

// Short aliases keep the shift column of the tables narrow; they are combined with OR, as in AL |
// LS for Alt-Shift.
constexpr uint8_t LS = pc::shift::LEFT_SHIFT;
constexpr uint8_t CT = pc::shift::CTRL;
constexpr uint8_t AL = pc::shift::ALT;

// Each byte becomes two uppercase hex digits and a space, so a failing row shows its control
// bytes. The cast to uint8_t comes first so a high byte such as 0xC3 prints as C3 rather than as a
// sign-extended value. The 4-byte buffer holds the three characters and the terminator.
std::string hex(std::string_view bytes)
{
    std::string out;
    for (char c : bytes) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X ", unsigned(uint8_t(c)));
        out += buf;
    }
    return out;
}

// An input byte string with the expected word and shift state. The word's high byte is the scan
// code and its low byte is the character, as the letter test below builds it.
struct KeyCase {
    std::string_view bytes;
    uint16_t word;
    uint8_t shift;
};

// Every row is one whole key: it must be accepted, use all its bytes and
// give the word and shift state a PC keyboard gives for that key.
const KeyCase KEYS[] = {
    // Plain characters with their US scan codes.
    {"a"sv, 0x1E61, 0},
    {"A"sv, 0x1E41, LS},
    {"z"sv, 0x2C7A, 0},
    {"1"sv, 0x0231, 0},
    {"0"sv, 0x0B30, 0},
    {"!"sv, 0x0221, LS},
    {"@"sv, 0x0340, LS},
    {"-"sv, 0x0C2D, 0},
    {"_"sv, 0x0C5F, LS},
    {"="sv, 0x0D3D, 0},
    {"+"sv, 0x0D2B, LS},
    {"{"sv, 0x1A7B, LS},
    {";"sv, 0x273B, 0},
    {"\""sv, 0x2822, LS},
    {"~"sv, 0x297E, LS},
    {"\\"sv, 0x2B5C, 0},
    {"<"sv, 0x333C, LS},
    {"/"sv, 0x352F, 0},
    {"?"sv, 0x353F, LS},
    {" "sv, 0x3920, 0},
    // Control codes: the keys that have their own, and Ctrl-letters.
    {"\r"sv, 0x1C0D, 0},
    {"\t"sv, 0x0F09, 0},
    {"\x7f"sv, 0x0E08, 0},
    {"\x08"sv, 0x0E08, 0},
    {"\x01"sv, 0x1E01, CT},
    {"\x03"sv, 0x2E03, CT},
    {"\x11"sv, 0x1011, CT},
    {"\x13"sv, 0x1F13, CT},
    {"\x17"sv, 0x1117, CT},
    {"\x0a"sv, 0x240A, CT},
    {"\0"sv, 0x0300, CT},
    {"\x1c"sv, 0x2B1C, CT},
    {"\x1d"sv, 0x1B1D, CT},
    {"\x1f"sv, 0x0C1F, CT},
    // UTF-8 of characters that exist in code page 437.
    {"\xc3\xa9"sv, 0x0082, 0},     // é
    {"\xc2\xa3"sv, 0x009C, 0},     // £
    {"\xe2\x94\x80"sv, 0x00C4, 0}, // ─
    {"\xe2\x96\x91"sv, 0x00B0, 0}, // ░
    {"\xc2\xa0"sv, 0x00FF, 0},     // no-break space
    // ESC before a key is Alt.
    {"\033b"sv, 0x3000, AL},
    {"\033d"sv, 0x2000, AL},
    {"\033x"sv, 0x2D00, AL},
    {"\033B"sv, 0x3000, AL | LS},
    {"\0331"sv, 0x7800, AL},
    {"\0339"sv, 0x8000, AL},
    {"\0330"sv, 0x8100, AL},
    {"\033-"sv, 0x8200, AL},
    {"\033="sv, 0x8300, AL},
    {"\033\r"sv, 0x1C00, AL},
    {"\033\x7f"sv, 0x0E00, AL},
    {"\033\t"sv, 0xA500, AL},
    {"\033\x01"sv, 0x1E00, AL | CT},
    {"\033\xc3\xa9"sv, 0x0082, AL},
    // Function keys: xterm/tmux SS3, CSI n ~, the Linux console.
    {"\033OP"sv, 0x3B00, 0},
    {"\033OS"sv, 0x3E00, 0},
    {"\033[11~"sv, 0x3B00, 0},
    {"\033[[A"sv, 0x3B00, 0},
    {"\033[[E"sv, 0x3F00, 0},
    {"\033[15~"sv, 0x3F00, 0},
    {"\033[17~"sv, 0x4000, 0},
    {"\033[21~"sv, 0x4400, 0},
    {"\033[23~"sv, 0x8500, 0},
    {"\033[24~"sv, 0x8600, 0},
    {"\033[1;2P"sv, 0x5400, LS},
    {"\033[1;5P"sv, 0x5E00, CT},
    {"\033[1;3S"sv, 0x6B00, AL},
    {"\033[15;2~"sv, 0x5800, LS},
    {"\033[21;5~"sv, 0x6700, CT},
    {"\033[21;3~"sv, 0x7100, AL},
    {"\033[23;2~"sv, 0x8700, LS},
    {"\033[24;5~"sv, 0x8A00, CT},
    {"\033[24;7~"sv, 0x8C00, CT | AL},
    {"\033[25~"sv, 0x5600, LS}, // Linux console Shift-F3
    {"\033[34~"sv, 0x5D00, LS}, // Linux console Shift-F10
    {"\033O2P"sv, 0x5400, LS},
    {"\033O1;5Q"sv, 0x5F00, CT},
    {"\033\033OP"sv, 0x6800, AL},
    {"\033\033[[A"sv, 0x6800, AL},
    {"\033[11^"sv, 0x5E00, CT}, // rxvt
    // Cursor keys.
    {"\033[A"sv, 0x4800, 0},
    {"\033OA"sv, 0x4800, 0},
    {"\033[B"sv, 0x5000, 0},
    {"\033[C"sv, 0x4D00, 0},
    {"\033[D"sv, 0x4B00, 0},
    {"\033[1;2A"sv, 0x4800, LS},
    {"\033[1;3A"sv, 0x9800, AL},
    {"\033[1;5A"sv, 0x8D00, CT},
    {"\033[1;5D"sv, 0x7300, CT},
    {"\033[1;5C"sv, 0x7400, CT},
    {"\033O5D"sv, 0x7300, CT},
    {"\033\033[A"sv, 0x9800, AL},
    {"\033[a"sv, 0x4800, LS}, // rxvt Shift-Up
    {"\033Od"sv, 0x7300, CT}, // rxvt Ctrl-Left
    {"\033[E"sv, 0x4C00, 0},
    // Home, End, PgUp, PgDn, Ins, Del in all their spellings.
    {"\033[H"sv, 0x4700, 0},
    {"\033[F"sv, 0x4F00, 0},
    {"\033OH"sv, 0x4700, 0},
    {"\033OF"sv, 0x4F00, 0},
    {"\033[1~"sv, 0x4700, 0},
    {"\033[4~"sv, 0x4F00, 0},
    {"\033[7~"sv, 0x4700, 0},
    {"\033[8~"sv, 0x4F00, 0},
    {"\033[1;5H"sv, 0x7700, CT},
    {"\033[1;5F"sv, 0x7500, CT},
    {"\033[4;5~"sv, 0x7500, CT},
    {"\033[5~"sv, 0x4900, 0},
    {"\033[6~"sv, 0x5100, 0},
    {"\033[5;5~"sv, 0x8400, CT},
    {"\033[6;5~"sv, 0x7600, CT},
    {"\033[5^"sv, 0x8400, CT}, // rxvt
    {"\033[2~"sv, 0x5200, 0},
    {"\033[2$"sv, 0x5200, LS}, // rxvt
    {"\033[3~"sv, 0x5300, 0},
    {"\033[3;5~"sv, 0x9300, CT},
    {"\033[Z"sv, 0x0F00, LS},
    {"\033OM"sv, 0x1C0D, 0},
    {"\033Op"sv, 0x5230, 0},
    // modifyOtherKeys and kitty's CSI u.
    {"\033[27;5;97~"sv, 0x1E01, CT},
    {"\033[27;5;13~"sv, 0x1C0A, CT},
    {"\033[27;2;65~"sv, 0x1E41, LS},
    {"\033[27;3;100~"sv, 0x2000, AL},
    {"\033[97;5u"sv, 0x1E01, CT},
    {"\033[115;5u"sv, 0x1F13, CT},
    {"\033[104;5u"sv, 0x2308, CT},
    {"\033[98;3u"sv, 0x3000, AL},
    {"\033[97;2u"sv, 0x1E41, LS},
    {"\033[49;2u"sv, 0x0221, LS},
    {"\033[27u"sv, 0x011B, 0},
    {"\033[13u"sv, 0x1C0D, 0},
    {"\033[9;2u"sv, 0x0F00, LS},
    {"\033[127u"sv, 0x0E08, 0},
};

TEST(KeyDecoder, DecodesEachTerminalFormToItsBiosWord)
{
    for (const KeyCase& c : KEYS) {
        // Every failure inside this iteration is labelled with the row's bytes in hex.
        SCOPED_TRACE(hex(c.bytes));
        pc::Decoded d = pc::decode_key(c.bytes);
        // ASSERT_EQ returns from the whole test, so the first row that is not accepted stops the
        // loop and the later rows go unchecked; the EXPECTs let one row report every field that
        // differs.
        ASSERT_EQ(d.result, DecodeResult::Accepted);
        EXPECT_TRUE(d.is_key);
        EXPECT_EQ(d.consumed, c.bytes.size());
        // On a mismatch the word is printed in hex so it can be compared with the table.
        EXPECT_EQ(d.key.word, c.word) << std::hex << d.key.word;
        EXPECT_EQ(d.key.shift, c.shift);
    }
}

// The expected words are derived from one scan code per letter instead of being listed, which
// covers all 26 letters in four forms.
TEST(KeyDecoder, EveryLetterHasItsScanCodePlainCtrlAndAlt)
{
    const uint8_t scans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                               0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                               0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i) {
        char letter = char('a' + i);
        SCOPED_TRACE(letter);
        // The scan code moves to the high byte. For 'a' at index 0, 0x1E becomes 0x1E00, so plain
        // 'a' expects 0x1E61, 'A' (letter - 32 = 0x41) expects 0x1E41, and ESC 'a' (Alt) expects
        // 0x1E00 with an empty low byte.
        uint16_t scan = uint16_t(scans[i] << 8);
        EXPECT_EQ(pc::decode_key(std::string(1, letter)).key.word, scan | uint8_t(letter));
        EXPECT_EQ(pc::decode_key(std::string(1, char(letter - 32))).key.word,
                  scan | uint8_t(letter - 32));
        EXPECT_EQ(pc::decode_key(std::string("\033") + letter).key.word, scan);
        // Ctrl-letter arrives as byte i + 1. Bytes 0x08, 0x09 and 0x0D decode as Backspace, Tab
        // and Enter (see KEYS), so Ctrl-H, Ctrl-I and Ctrl-M cannot be told apart and are skipped.
        if (letter != 'h' && letter != 'i' && letter != 'm') { // Backspace, Tab, Enter
            // For Ctrl-C, i is 2, so the byte is 0x03 and the expected word is 0x2E00 | 0x03 =
            // 0x2E03, the same as the KEYS row.
            EXPECT_EQ(pc::decode_key(std::string(1, char(i + 1))).key.word, scan | (i + 1));
        }
    }
}

// A decode outcome: whether the read timeout has passed, the expected result, and how many bytes
// the decoder says it used.
struct OutcomeCase {
    std::string_view bytes;
    bool at_timeout;
    DecodeResult result;
    std::size_t consumed;
};

// Partial always reports 0 consumed, so the caller keeps the bytes and waits for more. At the
// timeout the same unfinished input is rejected and used up. A complete sequence that is not a key
// is consumed only up to its final byte, so "\033[99~x" consumes 5 and leaves 'x' for the next
// call.
TEST(KeyDecoder, WaitsForUnfinishedSequencesAndRejectsWholeJunk)
{
    // For a broken UTF-8 lead, only the lead is dropped. "\xc3(" consumes 1, so '(' is decoded
    // next as a key of its own.
    const OutcomeCase cases[] = {
        {""sv, false, DecodeResult::Partial, 0},
        {"\033"sv, false, DecodeResult::Partial, 0},
        {"\033["sv, false, DecodeResult::Partial, 0},
        {"\033[1;5"sv, false, DecodeResult::Partial, 0},
        {"\033O"sv, false, DecodeResult::Partial, 0},
        {"\033[["sv, false, DecodeResult::Partial, 0},
        {"\033\033"sv, false, DecodeResult::Partial, 0},
        {"\033\033["sv, false, DecodeResult::Partial, 0},
        {"\033\033O"sv, false, DecodeResult::Partial, 0},
        {"\033[M !"sv, false, DecodeResult::Partial, 0},
        {"\xe2\x94"sv, false, DecodeResult::Partial, 0},
        {"\033\xc3"sv, false, DecodeResult::Partial, 0},
        // Unfinished at the timeout: what was sent is all there will be.
        {"\033[1;5"sv, true, DecodeResult::Rejected, 5},
        {"\xe2\x94"sv, true, DecodeResult::Rejected, 2},
        {"\033[M !"sv, true, DecodeResult::Rejected, 5},
        // Complete but not a key: dropped whole so the next key is intact.
        {"\033[99~x"sv, false, DecodeResult::Rejected, 5},
        {"\033[?1;2c"sv, false, DecodeResult::Rejected, 7},
        {"\033[2J"sv, false, DecodeResult::Rejected, 4},
        {"\033[12;40R"sv, false, DecodeResult::Rejected, 8}, // cursor report, not F3
        {"\033[[Z"sv, false, DecodeResult::Rejected, 4},
        {"\033[27;5;49~"sv, false, DecodeResult::Rejected, 10}, // Ctrl-1: no BIOS word
        {"\033[97;1:3u"sv, false, DecodeResult::Rejected, 9},   // kitty key release
        {"\xff"sv, false, DecodeResult::Rejected, 1},
        {"\x80"sv, false, DecodeResult::Rejected, 1},
        {"\xc0\xaf"sv, false, DecodeResult::Rejected, 1},       // overlong
        {"\xc3("sv, false, DecodeResult::Rejected, 1},          // broken, '(' survives
        {"\xed\xa0\x80"sv, false, DecodeResult::Rejected, 3},   // surrogate
        {"\xe4\xb8\xad"sv, false, DecodeResult::Rejected, 3},   // not in code page 437
        {"\033\xe4\xb8\xad"sv, false, DecodeResult::Rejected, 4},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(hex(c.bytes) + (c.at_timeout ? "at timeout" : ""));
        // Without the flag the decoder cannot know whether more bytes are coming; with it, the
        // buffer is all there is.
        pc::Decoded d = pc::decode_key(c.bytes, c.at_timeout);
        EXPECT_EQ(d.result, c.result);
        EXPECT_EQ(d.consumed, c.consumed);
    }
}

// Even without a timeout, a CSI with 40 parameter digits is rejected and consumed whole. A sender
// that never finishes a sequence therefore cannot keep the decoder waiting.
TEST(KeyDecoder, LongUnfinishedSequenceIsNotWaitedForForever)
{
    std::string junk = "\033[" + std::string(40, '1');
    pc::Decoded d = pc::decode_key(junk);
    EXPECT_EQ(d.result, DecodeResult::Rejected);
    EXPECT_EQ(d.consumed, junk.size());
}

// When the timeout has passed, a bare prefix is taken as a key by itself. ESC is Esc, and ESC
// followed by '[' or 'O' is the Alt form of that character. 'O' is uppercase, so its row also
// carries Shift.
TEST(KeyDecoder, AtTimeoutAPrefixStandsForItsOwnKey)
{
    const KeyCase cases[] = {
        {"\033"sv, 0x011B, 0},        // Esc
        {"\033["sv, 0x1A00, AL},      // Alt-[
        {"\033O"sv, 0x1800, AL | LS}, // Alt-Shift-O
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(hex(c.bytes));
        pc::Decoded d = pc::decode_key(c.bytes, true);
        ASSERT_EQ(d.result, DecodeResult::Accepted);
        EXPECT_EQ(d.consumed, c.bytes.size());
        EXPECT_EQ(d.key.word, c.word);
        EXPECT_EQ(d.key.shift, c.shift);
    }
}

// Of two ESCs, the first is a plain Esc consuming one byte. The second then starts the next
// decode, where it may begin a sequence or an Alt key.
TEST(KeyDecoder, DoubleEscapeIsTwoEscKeysUnlessASequenceFollows)
{
    pc::Decoded d = pc::decode_key("\033\033"sv, true);
    ASSERT_EQ(d.result, DecodeResult::Accepted);
    EXPECT_EQ(d.key.word, 0x011B);
    EXPECT_EQ(d.consumed, 1u);

    // No timeout is needed here: the 'x' shows that no sequence follows the first ESC, so only one
    // byte is used.
    d = pc::decode_key("\033\033x"sv);
    ASSERT_EQ(d.result, DecodeResult::Accepted);
    EXPECT_EQ(d.key.word, 0x011B);
    EXPECT_EQ(d.consumed, 1u);
    // The remainder after that byte is ESC 'x', which decodes as Alt-x.
    d = pc::decode_key("\033x"sv);
    EXPECT_EQ(d.key.word, 0x2D00);
}

// Mouse and focus reports are accepted and consumed whole but marked as not keys, so the caller
// drops them without leaving their bytes behind.
TEST(KeyDecoder, MouseAndFocusReportsAreAcceptedAsNonKeys)
{
    const std::string_view reports[] = {
        "\033[M !!"sv, "\033[<0;10;5M"sv, "\033[<0;10;5m"sv,
        "\033[32;10;5M"sv, "\033[I"sv, "\033[O"sv,
    };
    for (std::string_view r : reports) {
        SCOPED_TRACE(hex(r));
        pc::Decoded d = pc::decode_key(r);
        EXPECT_EQ(d.result, DecodeResult::Accepted);
        EXPECT_FALSE(d.is_key);
        EXPECT_EQ(d.consumed, r.size());
    }
}

// Decodes a buffer key by key, as the host does with one read's bytes.
std::vector<uint16_t> decode_all(std::string_view bytes, bool at_timeout)
{
    // Partial ends the loop and leaves the tail unread. Rejected and non-key results still advance
    // by their consumed count, so junk is skipped. Only keys are collected.
    std::vector<uint16_t> words;
    while (!bytes.empty()) {
        pc::Decoded d = pc::decode_key(bytes, at_timeout);
        if (d.result == DecodeResult::Partial)
            break;
        if (d.result == DecodeResult::Accepted && d.is_key)
            words.push_back(d.key.word);
        bytes.remove_prefix(d.consumed);
    }
    return words;
}

// Tracing the buffer: "\033[99~" is rejected and the mouse report is not a key, so both leave no
// word. "\033\033[6~" is Alt-PgDn 0xA100, and 'Q' is 0x1051.
TEST(KeyDecoder, BufferOfSeveralKeysIsConsumedKeyByKey)
{
    std::string_view buffer = "a\033[A\033OP\033b\033[<0;1;1M\xc3\xa9\r\033[99~"
                              "\033[1;5D\x7f\033\033[6~Q\033"sv;
    std::vector<uint16_t> expected = {0x1E61, 0x4800, 0x3B00, 0x3000, 0x0082, 0x1C0D,
                                      0x7300, 0x0E08, 0xA100, 0x1051};
    // Without the timeout the final lone ESC is Partial and is left unread.
    EXPECT_EQ(decode_all(buffer, false), expected); // the trailing ESC waits

    // At the timeout that same ESC becomes an Esc key, 0x011B.
    expected.push_back(0x011B);
    EXPECT_EQ(decode_all(buffer, true), expected);
}

// Random buffers are built from prefixes, sequence pieces and partial UTF-8. Because every call at
// the timeout must consume between 1 byte and the rest, the inner loop always ends.
TEST(KeyDecoder, AtTimeoutAnyBytesAreConsumedToTheEnd)
{
    // The host loop relies on this: no input can stall it or be over-read.
    std::mt19937 rng(437);
    // The fixed seed makes all 2000 rounds repeat identically, so a failure can be reproduced.
    const std::string_view alphabet = "\033[O;~u1235AP\x7f\xc3\xa9\xe2\x94\x80\xff"sv;
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        // Lengths run from 1 to 12 bytes.
        std::size_t len = 1 + rng() % 12;
        for (std::size_t i = 0; i < len; ++i)
            bytes += alphabet[rng() % alphabet.size()];
        std::string_view rest = bytes;
        while (!rest.empty()) {
            pc::Decoded d = pc::decode_key(rest, true);
            // A Partial result at the timeout would consume nothing and spin the loop forever.
            ASSERT_NE(d.result, DecodeResult::Partial) << hex(rest);
            ASSERT_GE(d.consumed, 1u) << hex(rest);
            ASSERT_LE(d.consumed, rest.size()) << hex(rest);
            rest.remove_prefix(d.consumed);
        }
    }
}

} // namespace
