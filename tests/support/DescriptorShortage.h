#pragma once

#include <sys/resource.h>
#include <sys/types.h>

namespace velmora::test
{

/** Holds a process's soft limit of open files where only a given number of further descriptors can be
    opened, as in a process that has used up all it may open; the limit goes back as it was when this
    goes. The hard limit stays, so that anyone may put the soft one back.

    @code
    DescriptorShortage shortage (app.getProcessId(), 0);
    ASSERT_TRUE (shortage.apply());       // from here the program can open nothing
    @endcode
*/
class DescriptorShortage
{
public:
    /** For the process (this one when 0) with room for numFree more descriptors. */
    DescriptorShortage (pid_t pid, int numFree);
    ~DescriptorShortage();

    /** Sets the limit from the descriptors the process holds, again while one closed meanwhile leaves
        a hole below it; false when the limit could not be set or did not hold within a few tries. */
    bool apply();

private:
    int findLimit() const;

    const pid_t pid;
    const int numFree;
    rlimit before {};
    bool saved = false;
};

} // namespace velmora::test
