#pragma once

/*  Whether the process can open more files and sockets at this moment.

    Some libraries end the process when an open fails part way through their own work (libjack and
    the framework's font code read through what they could not open), so the program asks before
    it calls them when the process may be near its limit. The answer may be out of date as soon as
    it is given, when another thread opens something meanwhile; it is a guard, not a reservation.
*/
struct FreeDescriptors
{
    /** What opening a JACK client needs: it keeps five (two sockets and three semaphores), and
        libjack ends the process when it finds exactly four; one more for the caller's own work. */
    static constexpr int forJackClient = 6;

    /** True when count more descriptors can be opened now. */
    static bool atLeast (int count);
};
