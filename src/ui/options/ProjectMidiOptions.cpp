/*
 * Shows the settings of the MIDI clock receiver and writes them back as the user changes them. The
 * constructor loads the controls from the receiver without notifications; after that the three
 * listener callbacks carry a change to the receiver or the audio core and then mark the project
 * changed. The page keeps no copy of the values, so the receiver's fields, shared with its own
 * thread, are the one place they live.
 */
#include "ui/options/ProjectMidiOptions.h"
#include "app/DataModule.h"
#include "app/ProjectManager.h"
#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"
#include "engine/MidiHandler.h"
#include "engine/MidiInputDeviceList.h"
#include "ui/options/OptionPageHelpers.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    // The graph processor is itself the clock receiver. It is fetched anew at each use, so the
    // page holds no reference to it.
    MidiBeatClockListener& beatClockOf (DataModule& dm)
    {
        return dm.getAudioCore().getGraphProcessor();
    }

    void setUpMidiPageLabel (juce::Component& page, juce::Label& label, const juce::String& text, juce::Rectangle<int> bounds,
                         const juce::String& style = "Regular")
    {
        label.setText (text, juce::dontSendNotification);
        setUpDialogLabel (page, label, 15.0f, bounds);
        // Replaces the whole font, so it has to follow the shared helper; set earlier, the bold
        // style of the heading would be lost.
        label.setFont (juce::Font (15.0f).withTypefaceStyle (style));
        label.setColour (juce::Label::textColourId, juce::Colours::white);
    }
}

ProjectMidiOptions::ProjectMidiOptions (DataModule& dm)
    : dataModule (dm)
{
    setUpMidiPageLabel (*this, midiClockLabel, "MIDI Clock:", { 0, 8, 150, 24 }, "Bold");

    comboClockDevice.setTooltip ("Select the Midi input to be used for Midi Clock Sync");
    comboClockDevice.setEditableText (false);
    comboClockDevice.setJustificationType (juce::Justification::centredLeft);
    comboClockDevice.setTextWhenNothingSelected ("No Device Selected");
    comboClockDevice.setTextWhenNoChoicesAvailable ("(no choices)");
    comboClockDevice.addListener (this);
    addDialogChild (*this, comboClockDevice);

    setUpMidiPageLabel (*this, clockSourceLabel, "Clock Source:", { 3, 30, 150, 24 });

    // The range of 441000 samples to either side is 10 seconds at 44.1 kHz.
    setUpOptionCounter (*this, sliderOffset, -maxOffset, maxOffset, 70, *this);
    sliderOffset.setTextBoxIsEditable (true);
    sliderOffset.setTooltip ("When Velmora gets a \"Start Playback\" message the playback will be offset by the number "
                             "of samples specified here");
    sliderOffset.setBounds (8, 106, 136, 24);

    setUpMidiPageLabel (*this, offsetLabel, "Offset In Samples:", { 3, 83, 150, 24 });
    // The empty bounds are filled in by resized(), since the width of this hint follows that of
    // the page.
    setUpMidiPageLabel (*this, offsetHintLabel, "The offset is applied when you restart playback", {});

    setUpOptionToggle (*this, averageButton, "Apply Average", "Will smooth the tempo value to reduce jitter in the clock signal",
                       *this, false);
    averageButton.setBounds (152, 104, 120, 24);

    setUpOptionToggle (*this, ignoreCommandsButton, "Ignore start/stop commands",
                       "When enabled only the tempo will be tracked, start/stop/continue will be ignored", *this, false);
    ignoreCommandsButton.setBounds (3, 158, 320, 24);

    // A device that is gone or switched off matches no item: nothing is shown selected, and the
    // receiver keeps it until the user chooses another.
    auto& clock = beatClockOf (dataModule);
    dataModule.getAudioCore().getMidiHandler().getInputDevices().fillComboBox (&comboClockDevice, false);
    // The list is filled first because a combo box can select only an id it holds. Loading is
    // silent here and below: a notification would write the values back and mark the project
    // changed merely because the page was opened.
    comboClockDevice.setSelectedId (clock.sourceDeviceId.load(), juce::dontSendNotification);

    sliderOffset.setValue (clock.offsetSamples.load(), juce::dontSendNotification);
    averageButton.setToggleState (clock.isApplyingAverage(), juce::dontSendNotification);
    ignoreCommandsButton.setToggleState (clock.ignoreStartStop.load(), juce::dontSendNotification);

    setSize (600, 400);
}

ProjectMidiOptions::~ProjectMidiOptions() = default;

void ProjectMidiOptions::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &comboClockDevice)
        return;

    // The item ids are the same numbers that sourceDeviceId holds, so the selected id is passed on
    // as it is.
    dataModule.getAudioCore().setMidiClockInputDevice (comboClockDevice.getSelectedId());
    dataModule.getProjectManager().markChanged();
}

void ProjectMidiOptions::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &sliderOffset)
        return;

    // The slider works with a double, the receiver with whole samples.
    beatClockOf (dataModule).offsetSamples = juce::roundToInt (sliderOffset.getValue());
    dataModule.getProjectManager().markChanged();
}

void ProjectMidiOptions::buttonClicked (juce::Button* button)
{
    auto& clock = beatClockOf (dataModule);

    if (button == &averageButton)
        clock.setApplyAverage (averageButton.getToggleState());     // the MIDI thread empties its history
    else if (button == &ignoreCommandsButton)
        clock.ignoreStartStop = ignoreCommandsButton.getToggleState();
    else
        return;

    // Reached only when one of the two toggles was handled; another button returns above and
    // leaves the project unmarked.
    dataModule.getProjectManager().markChanged();
}

void ProjectMidiOptions::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (frameColour));
    // At a width of 600 the frame spans x 4 to 596 and y 28 to 190. The lowest control ends at 158
    // + 24 = 182, so a further row needs a taller frame.
    g.drawRect (4, 28, getWidth() - 8, 162, 1);
}

void ProjectMidiOptions::resized()
{
    comboClockDevice.setBounds (8, 54, getWidth() - 16, 24);
    offsetHintLabel.setBounds (3, 130, getWidth() - 6, 24);
}
