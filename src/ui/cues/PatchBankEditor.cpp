/*
 * Translates between the form's four controls and the three messages of a cue. showCue() reads the
 * messages into the controls, and a change of any control goes through writeToCue(), which
 * rebuilds all three messages from the controls and then notifies the change listeners. The
 * sliders are filled silently, but the channel box notifies later, so showing a cue can be
 * followed by a write.
 */
#include "ui/cues/PatchBankEditor.h"

#include "cues/MidiSendCue.h"
#include "ui/cues/MidiMessageEditor.h"
#include "ui/shell/DialogHelpers.h"

PatchBankEditor::PatchBankEditor()
{
    // The empty bounds are filled in by resized(), which setSize() triggers at the end of the
    // constructor.
    MidiMessageEditor::setUpNumberSlider (*this, bankSlider, {}, 80, this);
    setUpDialogLabel (*this, bankLabel, 15.0f, { 3, 71, 150, 24 });
    MidiMessageEditor::setUpNumberSlider (*this, subBankSlider, {}, 80, this);
    setUpDialogLabel (*this, subBankLabel, 15.0f, {});
    MidiMessageEditor::setUpNumberSlider (*this, programSlider, { 6, 24, 150, 24 }, 80, this);
    // 128 is the slider value that writes program byte 0, so that every byte can be shown and kept.
    programSlider.setRange (1.0, 128.0, 1.0);
    setUpDialogLabel (*this, programLabel, 15.0f, { 0, 2, 150, 24 });
    MidiMessageEditor::setUpChannelBox (*this, channelBox, { 177, 24, 83, 24 }, this);
    setUpDialogLabel (*this, channelLabel, 15.0f, { 169, 0, 128, 24 });

    setSize (300, 150);
}

PatchBankEditor::~PatchBankEditor() = default;

void PatchBankEditor::resized()
{
    bankSlider.setBounds (7, 95, getWidth() - 160, 24);
    subBankSlider.setBounds (156, 95, getWidth() - 160, 24);
    subBankLabel.setBounds (151, 71, getWidth() - 160, 24);
}

void PatchBankEditor::showCue (MidiSendCue* sendCue)
{
    // Stored before the null check, so that passing null also detaches the form and later control
    // changes write nothing.
    cue = sendCue;

    if (sendCue == nullptr)
        return;

    const auto& main = sendCue->getMainMessage();
    const auto& extras = sendCue->getExtraMessages();
    const auto status = main.getRawDataSize() > 0 ? (int) main.getRawData()[0] : 0;

    if (main.getRawDataSize() > 0)
    {
        bankSlider.setValue (main.isController() ? main.getControllerValue() : 0, juce::dontSendNotification);

        // Asynchronous on purpose: a channel the box did not show rewrites the three messages on it.
        if (status < 0xf0)
            channelBox.setSelectedItemIndex (status & 0x0f, juce::sendNotificationAsync);
        else
            channelBox.setSelectedId (0, juce::sendNotificationAsync);
    }

    // A message too short for the byte reads as 0. The index itself is not checked here, so
    // callers compare it with extras.size() first.
    const auto dataByte = [&extras] (int index, int byte)
    {
        const auto& m = extras.getReference (index);
        return byte < m.getRawDataSize() ? (int) m.getRawData()[byte] : 0;
    };

    subBankSlider.setValue (extras.size() > 0 ? dataByte (0, 2) : 0, juce::dontSendNotification);

    // A cue without a program change shows program 1, while a stored byte 0 shows as 128.
    const auto program = extras.size() > 1 ? dataByte (1, 1) : 1;
    programSlider.setValue (program == 0 ? 128 : program, juce::dontSendNotification);
}

void PatchBankEditor::writeToCue()
{
    // The cue may have gone while a notification was on its way.
    auto* sendCue = dynamic_cast<MidiSendCue*> (cue.get());

    if (sendCue == nullptr)
        return;

    // With no channel selected the index is -1, which the limit turns into 0, the first channel.
    const auto c = juce::jlimit (0, 15, channelBox.getSelectedItemIndex());
    // Keeps the low seven bits, as a MIDI data byte requires; the program slider's 128 thus
    // becomes 0 and 127 stays 127.
    const auto byteOf = [] (const juce::Slider& s) { return ((int) s.getValue()) & 0x7f; };

    // Controllers 0x00 and 0x20 carry the two halves of the bank number. With channel index 2,
    // bank 1, sub-bank 5 and program 10 the messages are B2 00 01, B2 20 05 and C2 0A.
    sendCue->setMainMessage (juce::MidiMessage (0xb0 + c, 0x00, byteOf (bankSlider), 0.0));
    sendCue->setExtraMessage (0, juce::MidiMessage (0xb0 + c, 0x20, byteOf (subBankSlider), 0.0));
    sendCue->setExtraMessage (1, juce::MidiMessage (0xc0 + c, byteOf (programSlider), 0.0));
    // Sent after the third write, so that listeners find the messages consistent.
    sendChangeMessage();
}

void PatchBankEditor::sliderValueChanged (juce::Slider*)
{
    writeToCue();
}

void PatchBankEditor::comboBoxChanged (juce::ComboBox*)
{
    writeToCue();
}
