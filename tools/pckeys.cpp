// Key tester: shows the BIOS key word and shift state for each key pressed.
#include <cstdio>

int main()
{
    std::puts("pckeys: not built yet");
    return 0;
}
