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

    /** Shows the tab's page, as a click on its tab button does, and returns it. */
    inline juce::Component& showTab (juce::TabbedComponent& tabs, int tab)
    {
        tabs.setCurrentTabIndex (tab);
        return *tabs.getTabContentComponent (tab);
    }

    /** The child with that test-id on the tab's page, which is shown first; the test-id must exist. */
    template <typename T>
    T& childOnTab (juce::TabbedComponent& tabs, int tab, const juce::String& id)
    {
        auto* found = findByTestId<T> (showTab (tabs, tab), id);
        jassert (found != nullptr);
        return *found;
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
