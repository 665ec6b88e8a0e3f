/*
 * Reads the processor vendor through CPUID and the online core count from the system.
 */
#include "engine/ProcessorInfo.h"

#include <cstring>
#include <unistd.h>

#if defined (__x86_64__) || defined (__i386__)
 #include <cpuid.h>
#endif

juce::String ProcessorInfo::getVendor()
{
   #if defined (__x86_64__) || defined (__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;

    if (__get_cpuid (0, &eax, &ebx, &ecx, &edx) == 0)
        return {};

    // One byte more than the text, zero-filled, so the string is terminated.
    char vendor[13] {};
    std::memcpy (vendor, &ebx, 4);
    std::memcpy (vendor + 4, &edx, 4);
    std::memcpy (vendor + 8, &ecx, 4);
    return juce::String (vendor);
   #else
    return {};
   #endif
}

int ProcessorInfo::getNumActiveCores()
{
    // sysconf returns -1 on failure, which becomes 1 here.
    return juce::jmax (1, (int) ::sysconf (_SC_NPROCESSORS_ONLN));
}
