/*
 * Gives the MIDI sections their shared frame and the helpers they are built from. The constructor
 * registers the power button and title through addChild and addLabel and sets the open height;
 * showSwitch later folds or opens the section from the switch it is given. Button clicks arrive at
 * buttonClicked in the derived section, as no click is handled here.
 */
#include "ui/plugins/MidiPropertiesSection.h"
#include "processors/MidiProperties.h"
#include "ui/look/ThemeColours.h"
#include "ui/plugins/PluginHeaderImages.h"

MidiPropertiesSection::MidiPropertiesSection (const juce::String& powerButtonName, const juce::String& powerTooltip,
                                              const juce::String& titleName, const juce::String& title,
                                              const juce::String& titleTooltip)
    : powerButton (powerButtonName, powerTooltip), titleLabel (titleName, title)
{
    if (auto power = PluginHeaderImages::create ("Power"))
        powerButton.setImages (power.get(), nullptr, nullptr);

    powerButton.setColour (IconButton::backgroundOnColourId, themeOnGreen);
    powerButton.setBounds (4, 1, 25, 25);
    addChild (powerButton);

    addLabel (titleLabel, title, 15.0f, juce::Colours::white);
    titleLabel.setTooltip (titleTooltip);
    titleLabel.setBounds (28, 1, 150, 25);

    setSize (233, openHeight);
}

void MidiPropertiesSection::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff6e7078));
    g.fillRect (4, 28, getWidth() - 4, 2);
}

void MidiPropertiesSection::showSwitch (const std::atomic<bool>* sectionSwitch)
{
    // The null test comes first, so a missing switch counts as off without being read.
    const auto on = sectionSwitch != nullptr && sectionSwitch->load();
    setSize (getWidth(), on ? openHeight : foldedHeight);
    // Sent without notification, so showing a state is not taken for a click.
    powerButton.setToggleState (on, juce::dontSendNotification);
}

void MidiPropertiesSection::flip (std::atomic<bool>& sectionSwitch) noexcept
{
    auto expected = sectionSwitch.load();

    // A failed exchange reloads expected with the value now stored, so the next try inverts that
    // one. Two flips that collide therefore both count (true, false, true), where a plain load and
    // store could lose one.
    while (! sectionSwitch.compare_exchange_weak (expected, ! expected)) {}
}

void MidiPropertiesSection::addChild (juce::Component& child)
{
    // The name is copied at this moment, so it has to be set before the child is added.
    child.getProperties().set ("test-id", child.getName());
    addAndMakeVisible (child);

    if (auto* button = dynamic_cast<juce::Button*> (&child))
        button->addListener (this);
}

void MidiPropertiesSection::addLabel (juce::Label& label, const juce::String& text, float fontHeight, juce::Colour textColour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (fontHeight, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, textColour);
    addChild (label);
}
