// A process that ends as the program does, for the watchdog's tests: it writes a line without a newline,
// starts the watchdog and returns its code, with a clean-up at its end that never returns ("hang") or
// that ends the process at once with its own code 3.

#include "app/ExitWatchdog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace
{
    void hangForGood()      { for (;;) pause(); }
    void endWithOwnCode()   { _exit (3); }
}

int main (int argc, char** argv)
{
    const auto hangs = argc > 1 && std::strcmp (argv[1], "hang") == 0;
    const auto timeoutMs = argc > 2 ? std::atoi (argv[2]) : ExitWatchdog::defaultTimeoutMs;

    std::atexit (hangs ? hangForGood : endWithOwnCode);
    std::fputs ("written before the end", stdout);
    ExitWatchdog::start (7, timeoutMs);
    return 7;
}
