// A tracked screen as bytes and back, for the tracker process to hand its
// snapshots over. Decoding checks every size, count and value and gives
// nothing for bytes that are cut short, garbled or followed by more.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/resident/screen_tracker.h"

namespace pc::resident {

// The largest screen a snapshot may describe.
constexpr int MAX_SNAPSHOT_ROWS = 1000;
constexpr int MAX_SNAPSHOT_COLS = 1000;

std::string encode_snapshot(const ScreenSnapshot& s);
std::optional<ScreenSnapshot> decode_snapshot(std::string_view bytes);

} // namespace pc::resident
