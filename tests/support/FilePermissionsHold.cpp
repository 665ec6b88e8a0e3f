/*
 * Clears two capability bits from the calling thread's effective set and later sets them again,
 * both through one helper that reads, changes and writes back the thread's capabilities by raw
 * system calls.
 */
#include "support/FilePermissionsHold.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velmora::test
{

namespace
{
    constexpr unsigned int overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

    /** The calling thread's capabilities changed by the function; false when they could not be. */
    template <typename Change>
    bool changeCapabilities (Change&& change)
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};

        if (::syscall (SYS_capget, &header, data) != 0)
            return false;

        change (data[0]);
        return ::syscall (SYS_capset, &header, data) == 0;
    }
}

FilePermissionsHold::FilePermissionsHold()
{
    if (::geteuid() != 0)
        return;

    // Only the effective set shrinks; the permitted set keeps both bits, which is what lets the
    // destructor raise them.
    lowered = changeCapabilities ([] (__user_cap_data_struct& caps) { caps.effective &= ~overrides; });
    holding = lowered;
}

FilePermissionsHold::~FilePermissionsHold()
{
    if (lowered)
        changeCapabilities ([] (__user_cap_data_struct& caps) { caps.effective |= overrides & caps.permitted; });
}

} // namespace velmora::test
