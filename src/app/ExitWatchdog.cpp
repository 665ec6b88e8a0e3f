#include "app/ExitWatchdog.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include <unistd.h>

void ExitWatchdog::start (int exitCode, int timeoutMs)
{
    // What the process wrote is out before any end; the forced end flushes nothing, as a stream's lock
    // may be held by the clean-up that hangs.
    std::cout.flush();
    std::cerr.flush();
    std::fflush (nullptr);

    std::thread ([exitCode, timeoutMs]
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (timeoutMs));
        _exit (exitCode);
    }).detach();
}
