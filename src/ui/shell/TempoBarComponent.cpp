/*
 * Connects the tempo label and tap button to the transport. A typed tempo goes to the transport
 * through labelTextChanged, and the transport's change message comes back to
 * changeListenerCallback, which writes the label and sets the blink rate.
 */
#include "ui/shell/TempoBarComponent.h"
#include "ui/look/ShowLabelText.h"

#include "app/AppGlobals.h"
#include "engine/GraphProcessor.h"
#include "ui/shell/AppBarImages.h"
#include "ui/shell/UiComponent.h"

TempoBarComponent::TempoBarComponent (GraphProcessor& transportToShow)
    : transport (transportToShow)
{
    addAndMakeVisible (section);
    addAndMakeVisible (label);
    addAndMakeVisible (tapButton);

    label.setEditable (true, false, false);
    label.getProperties().set ("test-id", "tempo-label");
    label.addListener (this);

    tapButton.setImages (AppBarImages::create ("TapNormal").get(), AppBarImages::create ("TapPressed").get(), nullptr);

    if (commandManager != nullptr)
        tapButton.setCommandToTrigger (commandManager, UiComponent::tempoTap, true);

    transport.addChangeListener (this);
}

TempoBarComponent::~TempoBarComponent()
{
    transport.removeChangeListener (this);
    label.removeListener (this);
}

int TempoBarComponent::getBlinkIntervalMs (double bpm) noexcept
{
    // The beat is cut to whole milliseconds before it is halved: 140 bpm gives 428, then 214.
    // Above 30000 bpm the halving gives 0, which jmax lifts to 1.
    return juce::jmax (1, (int) (60000.0 / bpm) / 2);
}

double TempoBarComponent::parseTempo (const juce::String& text)
{
    // The detour through float rounds the value: "120.1" becomes about 120.099998.
    return (double) (float) text.getDoubleValue();
}

void TempoBarComponent::resized()
{
    section.setBounds (getLocalBounds());

    juce::FlexBox row;
    row.items.add (juce::FlexItem (label).withFlex (0.6f));
    // The button takes two fifths of the row but grows no wider than the bar is high; the label
    // gets what that leaves.
    row.items.add (juce::FlexItem (tapButton).withFlex (0.4f).withMinWidth (18.0f).withMaxWidth ((float) getHeight()));
    row.performLayout (AppBarSection::getBodyArea (getWidth(), getHeight()));
}

void TempoBarComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto bpm = transport.tempoBpm.load();
    showLabelText (label, juce::String (bpm, 1));
    tapButton.startTimer (getBlinkIntervalMs (bpm));
}

void TempoBarComponent::labelTextChanged (juce::Label*)
{
    // The transport keeps only a usable tempo but answers every call, so the label shows its tempo again.
    transport.setTempo (parseTempo (label.getText()));
}
