#pragma once

#include <juce_core/juce_core.h>

/*  The process's limit of open files and sockets.

    A show holds many at once: plug-ins and their libraries, audio files, the JACK client, the X
    server, OSC sockets and the redundancy link. A login's soft limit is often far below the hard
    limit that the system allows, so the program takes all it is allowed as it starts, before
    anything opens.
*/
class OpenFilesLimit
{
public:
    /** Raises the soft limit to the hard one; empty when that worked, otherwise what went wrong. */
    static juce::String raiseToHardLimit();
};
