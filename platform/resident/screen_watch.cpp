// A small parser of the sequences that switch or renew the whole screen.
#include "platform/resident/screen_watch.h"

#include <cstring>

namespace pc::resident {

namespace {

constexpr uint8_t ESC = 0x1B;

} // namespace

void ScreenWatch::feed(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (state_ == State::Ground) {
            const void* esc = std::memchr(bytes.data() + i, ESC, bytes.size() - i);
            if (!esc)
                return;
            i = std::size_t(static_cast<const char*>(esc) - bytes.data()) + 1;
            state_ = State::Escape;
            continue;
        }
        step(uint8_t(bytes[i++]));
    }
}

void ScreenWatch::step(uint8_t b)
{
    if (b == ESC) {
        state_ = State::Escape;
        return;
    }
    if (b == 0x18 || b == 0x1A) { // CAN and SUB abandon a sequence
        state_ = State::Ground;
        return;
    }
    if (b < 0x20)
        return; // other controls are carried out inside a sequence
    if (state_ == State::Escape) {
        state_ = State::Ground;
        if (b == '[') {
            state_ = State::Csi;
            params_.clear();
            intermediate_ = false;
        } else if (b == 'c') { // RIS: the main screen, blank, modes reset
            alt_ = false;
            known_[0] = known_[1] = true;
        }
        return;
    }
    // Inside a CSI.
    if (b >= 0x30 && b <= 0x3F) {
        if (params_.size() < MAX_PARAMS)
            params_.push_back(char(b));
        else
            intermediate_ = true; // too long to be one of ours
    } else if (b >= 0x20 && b <= 0x2F) {
        intermediate_ = true;
    } else {
        state_ = State::Ground;
        if (b >= 0x40 && b <= 0x7E && !intermediate_)
            finish(b);
    }
}

void ScreenWatch::finish(uint8_t final)
{
    if (final == 'J' && params_ == "2") {
        known_[alt_ ? 1 : 0] = true;
        return;
    }
    if ((final == 'h' || final == 'l') && !params_.empty() && params_[0] == '?')
        set_private_modes(final == 'h');
}

void ScreenWatch::set_private_modes(bool on)
{
    std::size_t at = 1;
    while (at <= params_.size()) {
        std::size_t end = params_.find(';', at);
        if (end == std::string::npos)
            end = params_.size();
        std::string_view mode = std::string_view(params_).substr(at, end - at);
        if (mode == "47" || mode == "1047" || mode == "1049") {
            alt_ = on;
            if (on && mode == "1049")
                known_[1] = true; // entered cleared
        }
        at = end + 1;
    }
}

} // namespace pc::resident
