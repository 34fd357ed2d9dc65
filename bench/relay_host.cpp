// The relay of PINGAL's hosted session without the alarm program around
// it: the platform's Session runs a command in a pseudo-terminal, relays
// its output to this terminal while tracking it, passes keys on, and fires
// the 55 ms tick into an empty handler. It measures the relay alone when
// the alarm program itself is not built.
//
// Usage: relay_host [--tag TEXT] -- command args...
// (--tag is ignored; it lets a benchmark find this process by name.)
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/resident/session.h"

int main(int argc, char** argv)
{
    std::vector<std::string> command;
    int i = 1;
    if (i + 1 < argc && std::string(argv[i]) == "--tag")
        i += 2;
    if (i < argc && std::string(argv[i]) == "--")
        ++i;
    for (; i < argc; ++i)
        command.emplace_back(argv[i]);
    try {
        pc::resident::SessionOptions options;
        options.argv = command;
        unsigned long ticks = 0;
        pc::resident::Session session(options, {[&ticks] { ++ticks; }, {}});
        return session.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "relay_host: %s\n", e.what());
        return 2;
    }
}
