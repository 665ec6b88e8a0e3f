#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/DispatchMessages.h"

namespace librarytest
{
    /** Runs the message loop until an alert box of that title is on the screen; null when none came. */
    inline juce::AlertWindow* findAlert (const juce::String& title, int timeoutMs = 5000)
    {
        juce::AlertWindow* found = nullptr;

        velmora::test::dispatchMessagesUntil ([&]
        {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* w = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                    if (w->getName() == title && w->isCurrentlyModal (false))
                        found = w;

            return found != nullptr;
        }, timeoutMs);

        return found;
    }

    /** The message of an alert box, which describes itself by its title and message. */
    inline juce::String getAlertMessage (const juce::AlertWindow& box)
    {
        return box.getDescription().fromFirstOccurrenceOf (box.getName() + ". ", false, false);
    }
}
