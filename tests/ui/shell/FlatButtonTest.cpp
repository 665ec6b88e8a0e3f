/*
 * Checks the flat button's painting, its text and corner font, and which mouse button clicks it.
 * Painting is read from snapshots of a button put into a given state, while the static helpers for
 * the fill colour and the font height are called directly. Clicks are sent as hand-made mouse
 * events, so no window is needed.
 */
#include "ui/shell/FlatButton.h"

#include <gtest/gtest.h>

namespace
{
    // Both the event component and the original one are the given component, and the point (5, 5)
    // must lie inside it. The event describes a single press without dragging.
    juce::MouseEvent eventOn (juce::Component& component, juce::ModifierKeys buttons)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> centre (5.0f, 5.0f);
        const auto now = juce::Time::getCurrentTime();

        return { source, centre, buttons, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, now, centre, now, 1, false };
    }
}

TEST (FlatButton, FillsWithItsColourBrightenedUnderTheMouseAndOutlinesInBlack)
{
    struct Case { juce::Button::ButtonState state; bool on; juce::uint32 fill; };

    const Case cases[] = {
        { juce::Button::buttonNormal, false, 0xff000000 },
        { juce::Button::buttonOver,   false, 0xff070707 },
        { juce::Button::buttonDown,   false, 0xff2a2a2a },   // a pressed button is under the mouse
        { juce::Button::buttonNormal, true,  0xff379bc0 },
    };

    for (const auto& c : cases)
    {
        FlatButton button ("button", {}, "tip");
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff000000));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff379bc0));
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setSize (40, 20);
        button.setState (c.state);

        const auto image = button.createComponentSnapshot (button.getLocalBounds());
        // Pixel (3, 3) is inside the outline, yet near enough to the corner to keep clear of the
        // centred text. The two opposite corners below belong to the outline.
        EXPECT_EQ (image.getPixelAt (3, 3).getARGB(), c.fill) << (int) c.state << " " << c.on;
        EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0xff000000u);
        EXPECT_EQ (image.getPixelAt (39, 19).getARGB(), 0xff000000u);
    }

    // Pressed without the mouse over it, the colour stays.
    EXPECT_EQ (FlatButton::getFillColour (juce::Colour (0xff000000), false, true).getARGB(), 0xff000000u);
    // Brightening must leave the transparency alone.
    EXPECT_EQ (FlatButton::getFillColour (juce::Colour (0x80102030), true, false).getAlpha(), 0x80);
}

TEST (FlatButton, TakesItsTextOnlyWhenGivenAndSizesTheCornerTextToTheButton)
{
    EXPECT_EQ (FlatButton ("btnOk", "Ok", {}).getButtonText(), "Ok");
    EXPECT_EQ (FlatButton ("button", {}, "tip").getButtonText(), "button") << "the framework's default: the name";
    EXPECT_EQ (FlatButton ("button", {}, "tip").getTooltip(), "tip");
    EXPECT_TRUE (FlatButton ("button", {}, {}).cornerText.isEmpty());

    // The values fit a whole-number third of the height, held between 0.1 and 10000: 31 / 3 gives
    // 10, 2 / 3 gives 0 and is raised to 0.1, and 40000 / 3 gives 13333 and is cut to 10000.
    EXPECT_EQ (FlatButton::getCornerFontHeight (30), 10.0f);
    EXPECT_EQ (FlatButton::getCornerFontHeight (31), 10.0f);
    EXPECT_EQ (FlatButton::getCornerFontHeight (2), 0.1f);
    EXPECT_EQ (FlatButton::getCornerFontHeight (40000), 10000.0f);
}

TEST (FlatButton, OnlyALeftButtonReleaseClicksIt)
{
    for (auto [buttons, clicks] : { std::pair { juce::ModifierKeys::leftButtonModifier, true },
                                    std::pair { juce::ModifierKeys::rightButtonModifier, false } })
    {
        FlatButton button ("button", "Go", {});
        button.setSize (40, 20);
        // A JUCE button enters its pressed state only while visible, and without that state the
        // release would not count as a click.
        button.setVisible (true);
        int clicked = 0;
        button.onClick = [&] { ++clicked; };

        // Through the component's interface, as the mouse dispatch calls them.
        auto& component = static_cast<juce::Component&> (button);
        const auto event = eventOn (button, juce::ModifierKeys (buttons));
        component.mouseDown (event);
        component.mouseUp (event);

        EXPECT_EQ (clicked, clicks ? 1 : 0) << buttons;
    }
}
