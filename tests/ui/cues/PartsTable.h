#pragma once

#include "../shell/NamedParts.h"

namespace cueeditortest
{
    /** One row of an editor's table of parts: the component name, and where given its text, its bounds
        in its parent and its tooltip. */
    struct Part
    {
        juce::String name;
        std::optional<juce::String> text;
        std::optional<juce::Rectangle<int>> bounds;
        std::optional<juce::String> tooltip;
    };

    /** Each row is exactly one component of that name and text below the root (where two share both,
        the bounds tell them apart), with the bounds and tooltip the row gives. Every row is checked, so
        that one run reports every part that differs. */
    inline void expectParts (juce::Component& root, std::initializer_list<Part> parts)
    {
        for (const auto& part : parts)
        {
            SCOPED_TRACE ("part \"" + part.name + "\" " + part.text.value_or (juce::String()));
            juce::Array<juce::Component*> found;
            widgettest::findNamed (root, { part.name, part.text, {} }, found);

            if (found.size() > 1 && part.bounds.has_value())
                found.removeIf ([&] (juce::Component* c) { return c->getBounds() != *part.bounds; });

            if (found.size() != 1)
            {
                ADD_FAILURE() << found.size() << " components of that name and text";
                continue;
            }

            if (part.bounds.has_value())
                EXPECT_EQ (found[0]->getBounds(), *part.bounds);

            if (part.tooltip.has_value())
            {
                auto* client = dynamic_cast<juce::SettableTooltipClient*> (found[0]);
                EXPECT_EQ (client != nullptr ? client->getTooltip() : juce::String ("(no tooltip)"), *part.tooltip);
            }
        }
    }
}
