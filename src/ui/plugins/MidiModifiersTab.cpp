/*
 * Edits the transpose and channel settings of a plugin's MIDI modifiers and their common switch.
 * The controls are filled silently from the shown properties, while user edits from the switch,
 * the slider and the channel menu all pass through changeModifiers, which flags pending note-offs,
 * applies the change and notifies listeners. The channel menu answers later, so its result is
 * matched against the properties it was opened for.
 */
#include "ui/plugins/MidiModifiersTab.h"
#include "processors/MidiProperties.h"
#include "ui/plugins/MidiEditorImages.h"

namespace
{
    const juce::Colour captionColour (0xffe4e4e4);
}

MidiModifiersTab::MidiModifiersTab()
    : MidiPropertiesSection ("modifiersButton", "Turn Midi Midi Modifiers On/Off", "midiModifiersLabel", "Modifiers", {}),
      transposeLabel ("transposeLabel"), transposeSlider ("transposeSlider"),
      channelChangeLabelLabel ("channelChangeLabelLabel"), channelChangeLabel ("channelChangeLabel")
{
    addLabel (transposeLabel, "Transpose:", 12.0f, captionColour);
    transposeLabel.setBounds (0, 33, 100, 15);

    // Whole semitones, up to four octaves either way.
    transposeSlider.setRange (-48.0, 48.0, 1.0);
    transposeSlider.setSliderStyle (juce::Slider::IncDecButtons);
    transposeSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 30, 18);
    transposeSlider.setTooltip ("Transpose notes up or down (In semi-tones)");
    transposeSlider.setBounds (31, 50, 73, 17);
    addChild (transposeSlider);
    transposeSlider.addListener (this);

    addLabel (channelChangeLabelLabel, "Change Channel:", 12.0f, captionColour);
    addLabel (channelChangeLabel, "-", 15.0f, juce::Colours::white);
    channelChangeLabel.setTooltip ("Change the incoming MIDI channel");

    // Labels have no click callback of their own here, so their mouse events are sent to this
    // section's mouseDown, which opens the menu.
    channelChangeLabelLabel.addMouseListener (this, false);
    channelChangeLabel.addMouseListener (this, false);

    transposeIcon = MidiEditorImages::create ("Transpose");
    channelIcon = MidiEditorImages::create ("Channel");

    resized();
}

MidiModifiersTab::~MidiModifiersTab()
{
    channelChangeLabelLabel.removeMouseListener (this);
    channelChangeLabel.removeMouseListener (this);
}

void MidiModifiersTab::update()
{
    if (midiProperties == nullptr)
    {
        showSwitch (nullptr);
        return;
    }

    const auto& modifiers = midiProperties->modifiers;
    showSwitch (&modifiers.enabled);
    // Set silently: a notification would count as an edit, flag note-offs and send another change
    // message merely for showing the value.
    transposeSlider.setValue (modifiers.transpose.load(), juce::dontSendNotification);

    // Channel 0 stands for leaving the channel unchanged and is shown as dashes.
    const auto channel = modifiers.channelChange.load();
    channelChangeLabel.setText (channel == 0 ? juce::String ("--") : juce::String (channel), juce::dontSendNotification);
}

void MidiModifiersTab::changeModifiers (const std::function<void (VmProcessorBase::MidiProperties&)>& change)
{
    if (midiProperties == nullptr)
        return;

    // Raised before the value changes, because notes may still be held under the old setting: a
    // key at 60 transposed by 2 sounds as 62, but after a change to 5 its release would be worked
    // out as 65.
    midiProperties->notesOffPending.exchange (true);
    change (*midiProperties);
    midiProperties->sendChangeMessage();
}

void MidiModifiersTab::buttonClicked (juce::Button* button)
{
    if (button == &powerButton)
        changeModifiers ([] (auto& props) { flip (props.modifiers.enabled); });
}

void MidiModifiersTab::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &transposeSlider)
        changeModifiers ([value = juce::roundToInt (slider->getValue())] (auto& props) { props.modifiers.transpose.exchange (value); });
}

void MidiModifiersTab::channelChosen (int menuResult)
{
    // A dismissed menu reports 0, which is turned away here. The "--" entry therefore has an id of
    // its own and becomes channel 0 only below; entry 10 is stored as 10.
    if (menuResult != keepChannelItem && (menuResult < 1 || menuResult > 16))
        return;

    const auto channel = menuResult == keepChannelItem ? 0 : menuResult;
    changeModifiers ([channel] (auto& props) { props.modifiers.channelChange.exchange (channel); });
}

void MidiModifiersTab::mouseDown (const juce::MouseEvent& event)
{
    // Clicks on the section itself arrive here too, so only those on the two channel labels open
    // the menu.
    if (midiProperties == nullptr
         || (event.eventComponent != &channelChangeLabelLabel && event.eventComponent != &channelChangeLabel))
        return;

    const auto current = midiProperties->modifiers.channelChange.load();

    juce::PopupMenu menu;
    menu.addItem (keepChannelItem, "--", true, current == 0);

    for (int channel = 1; channel <= 16; ++channel)
        menu.addItem (channel, juce::String (channel), true, current == channel);

    // The choice applies only to the properties the menu was opened for.
    juce::Component::SafePointer<MidiModifiersTab> self (this);
    // Kept for comparison only and not dereferenced, since the properties may be gone when the
    // menu answers. The section's own reference has then become null or points elsewhere, and the
    // choice is dropped.
    auto* shownProperties = midiProperties.get();

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&channelChangeLabel), [self, shownProperties] (int result)
    {
        if (self != nullptr && self->midiProperties == shownProperties)
            self->channelChosen (result);
    });
}

void MidiModifiersTab::paint (juce::Graphics& g)
{
    // The base paints first so that the icons lie on top.
    MidiPropertiesSection::paint (g);

    if (transposeIcon != nullptr)
        transposeIcon->drawWithin (g, { 7.0f, 46.0f, 20.0f, 25.0f }, juce::RectanglePlacement::centred, 1.0f);

    if (channelIcon != nullptr)
        channelIcon->drawWithin (g, { (float) getWidth() - 100.0f, 46.0f, 20.0f, 25.0f }, juce::RectanglePlacement::centred, 1.0f);
}

void MidiModifiersTab::resized()
{
    // The channel controls follow the right edge, as does their icon in paint: at a width of 220
    // the caption starts at 114, the icon at 120 and the value at 149.
    channelChangeLabelLabel.setBounds (getWidth() - 106, 33, 100, 15);
    channelChangeLabel.setBounds (getWidth() - 71, 47, 53, 22);
}
