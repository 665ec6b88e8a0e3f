#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace widgettest
{
    /** One row of a window's table of parts: the component name, and where given its text (a button's,
        label's, text editor's or combo box's), its bounds in its parent and its tooltip. */
    struct NamedPart
    {
        juce::String name;
        std::optional<juce::String> text;
        std::optional<juce::Rectangle<int>> bounds;
        std::optional<juce::String> tooltip = {};
    };

    inline juce::String textOf (juce::Component& c)
    {
        if (auto* button = dynamic_cast<juce::Button*> (&c))        return button->getButtonText();
        if (auto* label = dynamic_cast<juce::Label*> (&c))          return label->getText();
        if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))    return editor->getText();
        if (auto* combo = dynamic_cast<juce::ComboBox*> (&c))       return combo->getText();
        return {};
    }

    /** The root's descendants with that name, and with that text where one is given. */
    inline void findNamed (juce::Component& c, const NamedPart& part, juce::Array<juce::Component*>& found)
    {
        for (auto* child : c.getChildren())
        {
            if (child->getName() == part.name && (! part.text.has_value() || textOf (*child) == *part.text))
                found.add (child);

            findNamed (*child, part, found);
        }
    }

    /** Each part is exactly one component of that name (and text, where given: two parts may share a
        name) among the root's descendants, with the bounds and tooltip the row gives. */
    inline void expectNamedParts (juce::Component& root, std::initializer_list<NamedPart> parts)
    {
        for (const auto& part : parts)
        {
            SCOPED_TRACE ("part \"" + part.name + "\" " + part.text.value_or (juce::String()));
            juce::Array<juce::Component*> found;
            findNamed (root, part, found);
            ASSERT_EQ (found.size(), 1) << "components of that name and text";

            if (part.bounds.has_value())
                EXPECT_EQ (found[0]->getBounds(), *part.bounds);

            if (part.tooltip.has_value())
            {
                auto* client = dynamic_cast<juce::SettableTooltipClient*> (found[0]);
                ASSERT_NE (client, nullptr) << "a part without a tooltip";
                EXPECT_EQ (client->getTooltip(), *part.tooltip);
            }
        }
    }

    /** Each named part's tooltip, as the pointer shows it: the part is the one component of that name
        among the root's descendants. */
    inline void expectTooltips (juce::Component& root, std::initializer_list<std::pair<const char*, const char*>> tips)
    {
        for (const auto& [name, tip] : tips)
        {
            SCOPED_TRACE (name);
            juce::Array<juce::Component*> found;
            findNamed (root, { name, {}, {} }, found);
            ASSERT_EQ (found.size(), 1) << "components of that name";

            auto* client = dynamic_cast<juce::TooltipClient*> (found[0]);
            ASSERT_NE (client, nullptr);
            EXPECT_EQ (client->getTooltip(), juce::String (tip));
        }
    }
}
