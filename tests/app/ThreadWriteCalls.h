#pragma once

#include <fstream>
#include <string>

namespace velmora::test
{
    /** The write system calls the calling thread has made so far, as the kernel counts them (posting a
        message writes to the message queue's pipe); -1 when the kernel keeps no such count. */
    inline long countWriteCallsOfThisThread()
    {
        std::ifstream io ("/proc/thread-self/io");
        std::string key;
        long value = -1;

        while (io >> key >> value)
            if (key == "syscw:")
                return value;

        return -1;
    }
}
