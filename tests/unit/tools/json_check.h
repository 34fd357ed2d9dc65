// A strict JSON syntax check (RFC 8259 grammar, no extensions), enough to
// tell whether a program's output is a document any JSON reader accepts.
#pragma once

#include <cctype>
#include <string_view>

namespace tools_test {

// Checks by recursive descent that a whole text is exactly one JSON value with only whitespace
// around it. The position at_ moves forward through t_ as value, string, number and sequence
// consume text. Each returns false at the first thing that does not fit, and the position is never
// restored. value picks the kind from the first character, and objects and arrays share sequence.
// The final check that at_ reached the end rejects trailing text such as a second value.
class JsonCheck {
public:
    static bool valid(std::string_view text)
    {
        JsonCheck c(text);
        return c.value() && (c.skip_space(), c.at_ == text.size());
    }

private:
    explicit JsonCheck(std::string_view t) : t_(t) {}

    void skip_space()
    {
        while (at_ < t_.size() && (t_[at_] == ' ' || t_[at_] == '\n' || t_[at_] == '\r' || t_[at_] == '\t'))
            ++at_;
    }
    bool eat(char c)
    {
        skip_space();
        if (at_ < t_.size() && t_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool word(std::string_view w)
    {
        // substr stops at the end of the text, so a word cut short there simply fails to match.
        if (t_.substr(at_, w.size()) != w)
            return false;
        at_ += w.size();
        return true;
    }
    bool digits()
    {
        std::size_t from = at_;
        while (at_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[at_])))
            ++at_;
        return at_ > from;
    }
    bool number()
    {
        if (at_ < t_.size() && t_[at_] == '-')
            ++at_;
        // A leading 0 is taken alone, so "012" stops after the 0 and the leftover 12 makes the
        // caller fail.
        if (at_ < t_.size() && t_[at_] == '0')
            ++at_;
        else if (!digits())
            return false;
        // A dot must be followed by digits, so "1." and "1.e5" fail.
        if (at_ < t_.size() && t_[at_] == '.' && (++at_, !digits()))
            return false;
        if (at_ < t_.size() && (t_[at_] == 'e' || t_[at_] == 'E')) {
            ++at_;
            if (at_ < t_.size() && (t_[at_] == '+' || t_[at_] == '-'))
                ++at_;
            // An exponent needs digits after its optional sign, so "1e" and "1e+" fail.
            return digits();
        }
        return true;
    }
    bool string()
    {
        if (!eat('"'))
            return false;
        while (at_ < t_.size()) {
            auto c = static_cast<unsigned char>(t_[at_++]);
            if (c == '"')
                return true;
            // Raw control characters are refused. Bytes from 80h up pass through as parts of the
            // string without any check.
            if (c < 0x20)
                return false;
            if (c != '\\')
                continue;
            if (at_ >= t_.size())
                return false;
            char e = t_[at_++];
            if (e == 'u') {
                for (int i = 0; i < 4; ++i)
                    if (at_ >= t_.size() || !std::isxdigit(static_cast<unsigned char>(t_[at_++])))
                        return false;
            } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                return false;
            }
        }
        // Reaching the end of the text without a closing quote fails.
        return false;
    }
    template <typename Item>
    bool sequence(char close, Item item)
    {
        // A container closed at once is empty. Otherwise each comma demands another item, so
        // "[1,]" fails.
        if (eat(close))
            return true;
        do {
            if (!item())
                return false;
        } while (eat(','));
        return eat(close);
    }
    bool value()
    {
        skip_space();
        if (at_ >= t_.size())
            return false;
        char c = t_[at_];
        if (c == '{')
            return ++at_, sequence('}', [this] { return string() && eat(':') && value(); });
        if (c == '[')
            return ++at_, sequence(']', [this] { return value(); });
        if (c == '"')
            return string();
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c)))
            return number();
        return word("true") || word("false") || word("null");
    }

    std::string_view t_;
    std::size_t at_ = 0;
};

} // namespace tools_test
