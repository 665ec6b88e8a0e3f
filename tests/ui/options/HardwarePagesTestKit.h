#pragma once

#include "OptionsTestKit.h"

#include <gtest/gtest.h>

namespace optionstest
{
    /** Reports a click in a cell of the table to its model, as the table does after a mouse press. */
    inline void clickCell (juce::TableListBox& table, int row, int column)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, juce::MouseInputSource::defaultPressure,
                                      0.0f, 0.0f, 0.0f, 0.0f, &table, &table, now, {}, now, 1, false);
        table.getModel()->cellClicked (row, column, click);
    }

    /** A widget of a page as the user should find it. */
    struct PageWidget
    {
        const char* id;
        const char* text;
        const char* tooltip;
        juce::Rectangle<int> bounds;
        float labelFontHeight = 15.0f;
        juce::uint32 labelTextColour = 0xffffffff;
    };

    /** Checks that the widget is there, named as its id, and visible at its bounds, with a button's text
        and tooltip or a label's text, font height, text colour, justification and fixed text. */
    inline void expectWidget (juce::Component& page, const PageWidget& w)
    {
        SCOPED_TRACE (w.id);
        auto* component = findByTestId (page, w.id);
        ASSERT_NE (component, nullptr);
        EXPECT_EQ (component->getName(), juce::String (w.id));
        EXPECT_TRUE (component->isVisible());
        EXPECT_EQ (component->getBounds(), w.bounds);

        if (auto* button = dynamic_cast<juce::Button*> (component))
        {
            EXPECT_EQ (button->getButtonText(), juce::String (w.text));
            EXPECT_EQ (button->getTooltip(), juce::String (w.tooltip));
        }
        else if (auto* label = dynamic_cast<juce::Label*> (component))
        {
            EXPECT_EQ (label->getText(), juce::String (w.text));
            EXPECT_EQ (label->getFont().getHeight(), w.labelFontHeight);
            EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (w.labelTextColour));
            EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centredLeft));
            EXPECT_FALSE (label->isEditable());
        }
    }
}
