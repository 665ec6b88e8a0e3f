#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace velmora::test
{

/** The System V shared memory segments a process made: an X client keeps its windows' images in such
    segments and removes them only as it deletes the images, so a program that is killed leaves them in
    the machine's memory until it restarts (half a gigabyte a run of the system tests).
*/
struct LeftoverSharedMemory
{
    /** The ids of the segments that the process made and that still exist. */
    static juce::Array<int> findSegmentsMadeBy (pid_t pid);

    /** Marks every segment that the process made for removal: each goes once nothing has it attached
        (the X server lets go of a client's segments as the client goes). Call it once the process has
        ended, so that it can make no more.
    */
    static void releaseSegmentsMadeBy (pid_t pid);
};

} // namespace velmora::test
