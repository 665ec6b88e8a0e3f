#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The widgets the hardware option pages share. Each is added to the page, visible, with its component
    name as name and test-id. Message thread only. */
namespace OptionsPageParts
{
    /** A fixed caption: "Regular" font of that height, centred left, not editable, white text, black
        text and no background while edited. */
    std::unique_ptr<juce::Label> makeLabel (juce::Component& page, const juce::String& name, const juce::String& text,
                                            float fontHeight = 15.0f);

    /** A text button that reports to the listener. */
    std::unique_ptr<juce::TextButton> makeButton (juce::Component& page, juce::Button::Listener& listener,
                                                  const juce::String& name, const juce::String& text,
                                                  const juce::String& tooltip);

    /** The columns of the device tables: visible, resizable, draggable, listed on the column menu, not
        sortable, without a maximum width. */
    void addColumn (juce::TableListBox& table, const juce::String& header, int columnId, int width, int minimumWidth);
}
