/*
 * Loads and stores option toggles from a list of button, key and default, and sets up and lays out
 * the controls of an option page in one column. A page gives itself as listener, loads its list,
 * and hands later clicks to storeClickedToggle(), which finds the entry by the button's address.
 */
#include "ui/options/OptionPageHelpers.h"
#include "app/AppGlobals.h"
#include "ui/shell/DialogHelpers.h"

void loadStoredToggles (const StoredToggles& toggles, juce::NotificationType notification)
{
    // Without settings the toggles keep the state they have.
    if (appSettings != nullptr)
        for (auto& toggle : toggles)
            toggle.button.setToggleState (appSettings->getBoolValue (toggle.key, toggle.defaultValue), notification);
}

bool storeClickedToggle (const StoredToggles& toggles, const juce::Button* button)
{
    for (auto& toggle : toggles)
    {
        if (button == &toggle.button)
        {
            // Without settings nothing is written, yet the button still counts as found.
            if (appSettings != nullptr)
                appSettings->setValue (toggle.key, toggle.button.getToggleState());

            return true;
        }
    }

    return false;
}

void setUpOptionToggle (juce::Component& page, juce::ToggleButton& toggle, const juce::String& text,
                        const juce::String& tooltip, juce::Button::Listener& listener, bool whiteText)
{
    toggle.setButtonText (text);
    toggle.setTooltip (tooltip);

    if (whiteText)
        toggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);

    addDialogChild (page, toggle, &listener);
}

void setUpOptionCounter (juce::Component& page, juce::Slider& slider, double minimum, double maximum,
                         int textBoxWidth, juce::Slider::Listener& listener)
{
    slider.setRange (minimum, maximum, 1.0);
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, textBoxWidth, 20);
    slider.addListener (&listener);
    addDialogChild (page, slider);
}

juce::FlexItem makeOptionRow (juce::Component& item, float grow)
{
    // Grow, shrink and a basis of 0: five equal rows in 60 pixels get 12 each, and in 200 pixels
    // each stops at 24.
    return juce::FlexItem (item).withFlex (grow, 1.0f, 0.0f).withMaxHeight (24.0f);
}

void layOutOptionColumn (juce::Component& page, juce::Array<juce::FlexItem> rows)
{
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.flexWrap = juce::FlexBox::Wrap::noWrap;
    column.alignContent = juce::FlexBox::AlignContent::stretch;
    column.alignItems = juce::FlexBox::AlignItems::stretch;
    column.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    column.items = std::move (rows);

    auto area = page.getLocalBounds();
    // A page still without a height would give -10 here, so it is held at 0.
    area.setHeight (juce::jmax (0, area.getHeight() - 10));
    column.performLayout (area);
}
