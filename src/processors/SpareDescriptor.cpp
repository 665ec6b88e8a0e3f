#include "processors/SpareDescriptor.h"

#include <sys/eventfd.h>
#include <unistd.h>

SpareDescriptor::SpareDescriptor()
{
    take();
}

SpareDescriptor::~SpareDescriptor()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

void SpareDescriptor::take()
{
    // An event descriptor takes a slot as a file does, without naming a file that might be missing.
    if (descriptor < 0)
        descriptor = ::eventfd (0, EFD_CLOEXEC);
}

void SpareDescriptor::runWithSlotFree (const std::function<void()>& report)
{
    if (descriptor >= 0)
    {
        ::close (descriptor);
        descriptor = -1;
    }

    report();
    take();
}
