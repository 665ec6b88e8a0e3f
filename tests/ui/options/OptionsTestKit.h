#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace optionstest
{
    /** The descendant with that test-id (depth first), or null; also null when it is not a T. */
    template <typename T = juce::Component>
    T* findByTestId (juce::Component& parent, const juce::String& id)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getProperties()["test-id"].toString() == id)
                return dynamic_cast<T*> (child);

            if (auto* found = findByTestId<T> (*child, id))
                return found;
        }

        return nullptr;
    }

    /** The text of the label attached to the left of a component. */
    inline juce::String captionOf (juce::Component& component)
    {
        for (auto* sibling : component.getParentComponent()->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (sibling); label != nullptr && label->getAttachedComponent() == &component)
                return label->getText();

        return {};
    }
}
