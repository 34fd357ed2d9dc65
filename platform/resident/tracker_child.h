// The tracker process's side of its socket: what it is told, and its loop.
//
// Messages from the host: a kind byte, then its fields (wire_bytes.h):
//   FEED     bytes        the child's output, to parse
//   RESIZE   rows, cols   the terminal's new size
//   SNAPSHOT              asks for the screen once all before it is parsed
// and back to the host only SNAPSHOT, bytes (snapshot_codec.h).
#pragma once

#include <cstdint>
#include <sys/types.h>

namespace pc::resident {

enum TrackerMessage : uint8_t { FEED = 'F', RESIZE = 'Z', SNAPSHOT = 'S' };

// Runs in the forked process: sets it apart from the host (descriptors,
// signals, priority), then tracks until the host (whose pid is given)
// closes the socket or dies. Never returns.
[[noreturn]] void run_tracker_child(int fd, pid_t host, int rows, int cols);

} // namespace pc::resident
