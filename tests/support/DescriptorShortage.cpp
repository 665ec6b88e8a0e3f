/*
 * Lowers a process's soft limit of open files until just the wanted number of descriptors is left,
 * and puts the saved limit back on destruction. apply() counts what the process holds through
 * /proc, sets the limit and counts again, because the process may be running meanwhile.
 */
#include "support/DescriptorShortage.h"

#include <dirent.h>
#include <set>
#include <string>
#include <unistd.h>

namespace velmora::test
{

namespace
{
    /** The descriptor numbers the process holds; this process's own listing of them left out. */
    std::set<int> listDescriptors (pid_t pid)
    {
        std::set<int> used;
        const auto path = "/proc/" + (pid == 0 ? std::string ("self") : std::to_string (pid)) + "/fd";
        auto* folder = ::opendir (path.c_str());

        if (folder == nullptr)
            return used;

        // Listing our own folder opens a descriptor that is closed again below, so counting it
        // would leave one too many free.
        const auto listing = pid == 0 ? ::dirfd (folder) : -1;

        while (auto* entry = ::readdir (folder))
            if (entry->d_name[0] != '.' && std::stoi (entry->d_name) != listing)
                used.insert (std::stoi (entry->d_name));

        ::closedir (folder);
        return used;
    }
}

DescriptorShortage::DescriptorShortage (pid_t p, int free)
    : pid (p), numFree (free)
{
    saved = ::prlimit (pid, RLIMIT_NOFILE, nullptr, &before) == 0;
}

DescriptorShortage::~DescriptorShortage()
{
    if (saved)
        ::prlimit (pid, RLIMIT_NOFILE, &before, nullptr);
}

int DescriptorShortage::findLimit() const
{
    const auto used = listDescriptors (pid);
    int limit = 0;

    // A new descriptor takes the lowest free number, which must lie below the limit. With 0, 1, 2
    // and 5 held and one to be free, the limit becomes 4: 3 can be opened, 4 cannot, and 5 stays
    // open.
    for (int free = 0; free < numFree || used.count (limit) != 0; ++limit)
        if (used.count (limit) == 0)
            ++free;

    return limit;
}

bool DescriptorShortage::apply()
{
    if (! saved)
        return false;

    for (int attempt = 0; attempt < 20; ++attempt)
    {
        const auto limit = findLimit();
        auto lowered = before;
        lowered.rlim_cur = (rlim_t) limit;

        if (::prlimit (pid, RLIMIT_NOFILE, &lowered, nullptr) != 0)
            return false;

        // A different result means that descriptors were opened or closed since the first count,
        // so the limit is worked out afresh.
        if (findLimit() == limit)
            return true;
    }

    return false;
}

} // namespace velmora::test
