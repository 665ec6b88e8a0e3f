#pragma once

#include <juce_core/juce_core.h>

/*  The process's limit of open files and sockets.

    A show holds many at once: plug-ins and their libraries, audio files, the JACK client, the X
    server, OSC sockets and the redundancy link. A login's soft limit is often far below the hard
    limit that the system allows, so the program takes all it is allowed as it starts, before
    anything opens.

    When the limit is reached all the same, whatever then fails says so in the same words, so that the
    user learns a cause they can mend (fewer plug-ins or files at once, or a higher limit).
*/
class OpenFilesLimit
{
public:
    /** Raises the soft limit to the hard one; empty when that worked, otherwise what went wrong. */
    static juce::String raiseToHardLimit();

    /** The start of every reason given for a failure for want of open files. */
    static inline const juce::String shortageReason { "Too many open files: the program has reached its limit of open files" };

    /** shortageReason with the soft limit, the one that the process meets. */
    static juce::String describeShortage();

    /** Whether a failure's message (the system's text for an error number, as the framework's streams
        give it) says that the process or the system has no descriptor left. */
    static bool isShortage (const juce::String& systemMessage);

    /** The cause of a failed file operation in words for the user: describeShortage for want of open
        files, else the system's own message. */
    static juce::String describeFailure (const juce::String& systemMessage);
};
