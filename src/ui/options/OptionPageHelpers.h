#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Shared set-up of the program option pages: their toggles and their one-column layout. Message thread
    only. */

/** A toggle that shows and stores one bool key of the settings file; a missing key reads as the default. */
struct StoredToggle
{
    juce::ToggleButton& button;
    const juce::String& key;
    bool defaultValue;
};

using StoredToggles = std::vector<StoredToggle>;

/** Shows each toggle's stored value, with or without a click notification. */
void loadStoredToggles (const StoredToggles&, juce::NotificationType);

/** Writes the state of the clicked toggle under its key; false when the button is none of them. */
bool storeClickedToggle (const StoredToggles&, const juce::Button*);

/** A toggle of an option page, added visible with its name as test-id, its text and tooltip, the page as
    its listener and, unless asked otherwise, white text. */
void setUpOptionToggle (juce::Component& page, juce::ToggleButton& toggle, const juce::String& text,
                        const juce::String& tooltip, juce::Button::Listener& listener, bool whiteText = true);

/** A whole-number slider with "-" and "+" buttons and an editable box on their left. */
void setUpOptionCounter (juce::Component& page, juce::Slider& slider, double minimum, double maximum,
                         int textBoxWidth, juce::Slider::Listener& listener);

/** One item of an option column: grows by the given share, shrinks, starts from nothing and is at most
    one row (24 pixels) high. */
juce::FlexItem makeOptionRow (juce::Component& item, float grow = 1.0f);

/** Lays the rows out top to bottom over the page, leaving 10 pixels free at the bottom. */
void layOutOptionColumn (juce::Component& page, juce::Array<juce::FlexItem> rows);
