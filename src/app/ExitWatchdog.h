#pragma once

/*  A bound on how long the process's end may take once the program's own work is done.

    After main returns, the C library runs the clean-ups of every library loaded. One of them (the
    PKCS#11 kit under the TLS library, which frees a locale) takes a lock of the C library that stays
    taken for good when a thread ended in the middle of a call holding it: the JACK library cancels its
    own threads at any instruction as a client closes, and one that was reporting an error then holds
    it. The end would wait forever, and the process would never leave.
*/
class ExitWatchdog
{
public:
    /** Flushes the standard streams, then ends the process with exitCode, skipping the clean-ups still
        to run, if it has not ended on its own timeoutMs later.
    */
    static void start (int exitCode, int timeoutMs = defaultTimeoutMs);

    static constexpr int defaultTimeoutMs = 10000;
};
