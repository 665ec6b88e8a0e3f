#include "engine/FreeDescriptors.h"

#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

bool FreeDescriptors::atLeast (int count)
{
    // An event descriptor takes a slot as a file does, without naming a file that might be missing.
    std::vector<int> taken;
    taken.reserve ((size_t) count);

    while ((int) taken.size() < count)
    {
        const auto descriptor = ::eventfd (0, EFD_CLOEXEC);

        if (descriptor < 0)
            break;

        taken.push_back (descriptor);
    }

    for (auto descriptor : taken)
        ::close (descriptor);

    return (int) taken.size() == count;
}
