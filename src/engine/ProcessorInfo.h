#pragma once

#include <juce_core/juce_core.h>

/**
    What the engine asks of the machine's processor to choose its worker pool: the vendor text of
    CPUID leaf 0 and the number of processor cores online.
*/
struct ProcessorInfo
{
    /** The twelve vendor characters of CPUID leaf 0 (EBX, EDX, ECX), cut at the first zero byte;
        empty where the processor has no CPUID. */
    static juce::String getVendor();

    /** The processors online now (at least 1). */
    static int getNumActiveCores();
};
