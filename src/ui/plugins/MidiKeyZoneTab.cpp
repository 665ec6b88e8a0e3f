/*
 * Shows and edits the note range of a plugin's key zone and starts or stops learning a bound from
 * played MIDI. The properties whose zone is learning are remembered apart from those shown, so a
 * learn can be stopped after the section has moved on. Updates and button clicks compare the two
 * before they go further, and the destructor ends what is still running.
 */
#include "ui/plugins/MidiKeyZoneTab.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/MidiHandler.h"
#include "processors/MidiProperties.h"

namespace
{
    const juce::String lowerText ("Set Lower"), upperText ("Set Upper");
}

MidiKeyZoneTab::MidiKeyZoneTab()
    : MidiPropertiesSection ("keyZoneButton", "Turn Key Zones On/Off", "keyZoneLabel", "Key Zone",
                             "Define a range of notes that go to this plugin"),
      labelActiveZone ("labelActiveZone"), keyZoneStartButton ("keyZoneStartButton"),
      keyZoneEndButton ("keyZoneEndButton"), keyZoneClearButton ("keyZoneClearButton")
{
    addLabel (labelActiveZone, "G-1 to G9", 17.0f, juce::Colours::white);
    labelActiveZone.setBounds (0, 29, 95, 24);

    keyZoneStartButton.setButtonText (lowerText);
    keyZoneStartButton.setTooltip ("Set the lower not of the zone using MIDI Learn");
    keyZoneStartButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    keyZoneStartButton.setBounds (5, 56, 65, 22);

    keyZoneEndButton.setButtonText (upperText);
    keyZoneEndButton.setTooltip ("Set the upper note of the zone using MIDI Learn");
    keyZoneEndButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    keyZoneEndButton.setBounds (72, 56, 65, 22);

    keyZoneClearButton.setButtonText ("Clear");
    keyZoneClearButton.setTooltip ("Reset the key zone");

    for (auto* button : { &keyZoneStartButton, &keyZoneEndButton, &keyZoneClearButton })
    {
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff9aff44));
        addChild (*button);
    }

    resized();
}

MidiKeyZoneTab::~MidiKeyZoneTab()
{
    // Otherwise the zone would go on learning with a button that is about to be destroyed.
    endLearn();
}

juce::String MidiKeyZoneTab::getNoteName (int noteNumber)
{
    // Sharps are used and middle C counts as octave 4, so 61 gives "C#4".
    return juce::MidiMessage::getMidiNoteName (noteNumber, true, true, 4);
}

void MidiKeyZoneTab::update()
{
    // A learn on properties no longer shown would go on unseen.
    if (learningProperties != midiProperties)
        endLearn();

    // Without properties no learn can be shown, so both buttons return to their idle look.
    if (midiProperties == nullptr)
    {
        resetLearnButtons();
        showSwitch (nullptr);
        return;
    }

    auto& zone = midiProperties->keyZone;
    showSwitch (&zone.enabled);
    labelActiveZone.setText (getNoteName (zone.lowerNote.load()) + " - " + getNoteName (zone.upperNote.load()),
                             juce::dontSendNotification);
}

void MidiKeyZoneTab::buttonClicked (juce::Button* button)
{
    if (midiProperties == nullptr)
        return;

    auto& zone = midiProperties->keyZone;

    if (button == &powerButton)
    {
        flip (zone.enabled);
        midiProperties->sendChangeMessage();
    }
    else if (button == &keyZoneClearButton)
    {
        // The full range, shown as "C-1 - G9". The zone's switch and a running learn are left as
        // they are.
        zone.lowerNote.exchange (0);
        zone.upperNote.exchange (127);
        midiProperties->sendChangeMessage();
    }
    else if (button == &keyZoneStartButton || button == &keyZoneEndButton)
    {
        // A lit button stands for a learn in progress, so pressing it again cancels the learn and
        // changes no bound.
        if (button->getToggleState())
        {
            endLearn();
            resetLearnButtons();
            return;
        }

        // Learning on other properties first stops there, so no zone is left listening unseen.
        if (learningProperties != midiProperties)
            endLearn();

        const auto mode = button == &keyZoneStartButton ? VmProcessorBase::MidiKeyZone::learnLowerNote
                                                        : VmProcessorBase::MidiKeyZone::learnUpperNote;
        // The zone is handed the pressed button along with the bound to learn. Remembering the
        // properties afterwards is what lets endLearn find this zone later.
        zone.startLearning (getLearnSender(), mode, button);
        learningProperties = midiProperties;
    }
}

void MidiKeyZoneTab::resized()
{
    keyZoneClearButton.setBounds (getWidth() - 64, 56, 60, 22);
}

// Outside cue mode the sender belongs to the shown properties, so they must not be null;
// buttonClicked checks this before calling. Cue mode without a data module falls back to the same
// sender.
MidiLearnerSender* MidiKeyZoneTab::getLearnSender()
{
    // A cue's page edits the cue's copy of the MIDI properties, which no processor input feeds: learning
    // through its own sender would wait for a note that never comes. It learns from every MIDI input.
    if (cueMode && dataModule != nullptr)
    {
        auto& handler = dataModule->getAudioCore().getMidiHandler();
        handler.addListenerToAllInputs (&handler.getLearnSender());
        return &handler.getLearnSender();
    }

    return &midiProperties->learnSender;
}

// Can be called at any time: with no learn remembered it does nothing, and clearing the reference
// makes a second call harmless.
void MidiKeyZoneTab::endLearn()
{
    // Properties gone took their zone's learn with them.
    if (auto* properties = learningProperties.get())
        properties->keyZone.stopLearning();

    learningProperties = nullptr;
}

void MidiKeyZoneTab::resetLearnButtons()
{
    // Set without notification, so resetting a button does not come back as a click and start or
    // cancel a learn.
    keyZoneStartButton.setToggleState (false, juce::dontSendNotification);
    keyZoneStartButton.setButtonText (lowerText);
    keyZoneEndButton.setToggleState (false, juce::dontSendNotification);
    keyZoneEndButton.setButtonText (upperText);
}
