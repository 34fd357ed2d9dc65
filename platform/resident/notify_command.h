// A command of the user's own, run for an event without a shell: the
// program is found once on PATH, the event's words travel only in
// environment variables, and the command runs detached (its own session,
// no terminal, output to /dev/null), so that nothing it prints reaches the
// screen and nothing waits for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pc::resident {

// The executable regular file command names: a path when it holds a '/'
// (made absolute), else the first match on the search path. Nothing when
// there is none.
std::optional<std::string> find_program(std::string_view command, const char* search_path);

using EnvironmentPairs = std::vector<std::pair<std::string, std::string>>;

// Starts program (a path find_program gave) with no arguments but its
// name, in this process's environment with extra set; returns at once.
// false when it could not be started.
bool start_detached(const std::string& program, const EnvironmentPairs& extra);

} // namespace pc::resident
