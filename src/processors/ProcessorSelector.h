#pragma once

#include <juce_core/juce_core.h>

/**
    Makes a processor the user's only selected one, for the processors' own select control. The user
    interface keeps the selection and installs the instance at start; until one is installed a request
    selects nothing. Message thread only.
*/
class ProcessorSelector
{
public:
    virtual ~ProcessorSelector() = default;

    /** Makes the processor the only selected one; 0 clears the selection. */
    virtual void selectProcessor (juce::uint32 uid) = 0;

    /** The installed instance, or null. */
    static ProcessorSelector* getCurrent() noexcept;

    /** Installs the instance asked from now on (null: none); the caller keeps it alive while it is
        installed. */
    static void setCurrent (ProcessorSelector* selector) noexcept;
};
