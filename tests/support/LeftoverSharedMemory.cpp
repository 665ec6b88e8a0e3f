/*
 * Finds the System V segments that a process made by reading the kernel's table in /proc, and
 * marks them for removal by their ids.
 */
#include "support/LeftoverSharedMemory.h"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/shm.h>

namespace velmora::test
{

juce::Array<int> LeftoverSharedMemory::findSegmentsMadeBy (pid_t pid)
{
    // One segment a line after the header: key, shmid, perms, size, cpid, ...
    juce::Array<int> ids;
    std::ifstream table ("/proc/sysvipc/shm");
    std::string line;
    std::getline (table, line);

    while (std::getline (table, line))
    {
        std::istringstream fields (line);
        long long key = 0, perms = 0, size = 0;
        int id = -1;
        pid_t creator = -1;

        // A line that does not parse in full, or whose creator is another process, adds nothing;
        // without the table the list stays empty.
        if (fields >> key >> id >> perms >> size >> creator && creator == pid)
            ids.add (id);
    }

    return ids;
}

void LeftoverSharedMemory::releaseSegmentsMadeBy (pid_t pid)
{
    for (auto id : findSegmentsMadeBy (pid))
        ::shmctl (id, IPC_RMID, nullptr);
}

} // namespace velmora::test
