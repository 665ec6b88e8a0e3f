#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace graph::test
{

/** The calling thread's id in the system, for threadState(). */
inline pid_t currentThreadId()
{
    return (pid_t) syscall (SYS_gettid);
}

/** The state of a thread of this process as the system sees it: 'R' running or runnable, 'S'
    sleeping in the kernel (as in a futex wait), '?' when unknown. Tells a sleeping thread from a
    spinning or yielding one.
*/
inline char threadState (pid_t threadId)
{
    std::ifstream stat ("/proc/self/task/" + std::to_string (threadId) + "/stat");
    std::string line;

    if (! std::getline (stat, line))
        return '?';

    // "tid (name) state ...": the name may hold spaces and parentheses, so look after the last ')'.
    const auto end = line.rfind (')');

    if (end == std::string::npos || end + 2 >= line.size())
        return '?';

    return line[end + 2];
}

} // namespace graph::test
