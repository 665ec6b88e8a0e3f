#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace paneltest
{
    /** The descendant of that component name (depth first), or null; also null when it is not a T. */
    template <typename T = juce::Component>
    T* findNamed (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == name)
                return dynamic_cast<T*> (child);

            if (auto* found = findNamed<T> (*child, name))
                return found;
        }

        return nullptr;
    }

    inline juce::Image snapshot (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds());
    }
}
