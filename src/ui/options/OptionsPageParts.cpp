/*
 * Builds the captions, buttons and table columns that the hardware option pages have in common, so
 * that they look and behave alike. The two makers configure a widget, pass it with the page to the
 * shared dialog helpers and return the owning pointer. The page has to keep that pointer: a JUCE
 * parent does not own its children, and the widget vanishes from the page when the pointer goes.
 */
#include "ui/options/OptionsPageParts.h"
#include "ui/shell/DialogHelpers.h"

namespace OptionsPageParts
{
    std::unique_ptr<juce::Label> makeLabel (juce::Component& page, const juce::String& name, const juce::String& text, float fontHeight)
    {
        auto label = std::make_unique<juce::Label> (name, text);
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        setUpDialogLabel (page, *label, fontHeight, {});
        return label;
    }

    std::unique_ptr<juce::TextButton> makeButton (juce::Component& page, juce::Button::Listener& listener,
                                                  const juce::String& name, const juce::String& text,
                                                  const juce::String& tooltip)
    {
        auto button = std::make_unique<juce::TextButton> (name);
        button->setButtonText (text);
        button->setTooltip (tooltip);
        addDialogChild (page, *button, &listener);
        return button;
    }

    void addColumn (juce::TableListBox& table, const juce::String& header, int columnId, int width, int minimumWidth)
    {
        constexpr int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                            | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu;
        // JUCE takes a maximum width of -1 as no limit.
        table.getHeader().addColumn (header, columnId, width, minimumWidth, -1, flags);
    }
}
