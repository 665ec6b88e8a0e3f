/*
 * Edits one MIDI message owned by someone else, byte by byte, through a set of plain controls. A
 * control's callback builds a new message from the old bytes and the control values, stores it
 * through the message pointer and sends a change message. refreshFromMessage then brings the
 * controls in line with the stored bytes. The upper four bits of the status byte are the type and
 * the lower four the channel counted from 0. The file also turns a message into a line of text.
 */
#include "ui/cues/MidiMessageEditor.h"

#include "ui/shell/DialogHelpers.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Named for this file: the sources are compiled in batches, where unnamed namespaces meet.
namespace midimessageeditor
{
    // An empty message gives 0, whose upper four bits match none of the types handled here.
    int statusOf (const juce::MidiMessage& m)   { return m.getRawDataSize() > 0 ? m.getRawData()[0] : 0; }

    /** A data byte of the message, 0 where the message is too short to hold it. */
    int dataByte (const juce::MidiMessage& m, int index)   { return index < m.getRawDataSize() ? m.getRawData()[index] : 0; }
}

MidiMessageEditor::MidiMessageEditor()
{
    setUpDialogLabel (*this, typeLabel, 15.0f, { 0, 0, 150, 24 });

    const std::pair<juce::ToggleButton*, const char*> typeButtons[] = { { &noteOnButton, "msgTypeNoteOn" },
                                                                        { &noteOffButton, "msgTypeNoteOff" },
                                                                        { &controllerButton, "msgTypeController" },
                                                                        { &programChangeButton, "msgTypeProgramChange" } };
    // The four buttons start at 27, 55, 83 and 111; the last ends at 131, within the form's height
    // of 150.
    int y = 27;

    for (auto [button, name] : typeButtons)
    {
        button->setName (name);
        button->setBounds (1, y, 150, 20);
        addDialogChild (*this, *button, this);
        y += 28;
    }

    setUpNumberSlider (*this, numberSlider, { 158, 21, 88, 24 }, 40, this);
    setUpNumberSlider (*this, valueSlider, { 158, 65, 88, 24 }, 40, this);
    setUpDialogLabel (*this, numberLabel, 15.0f, { 152, 0, 120, 24 });
    setUpDialogLabel (*this, channelLabel, 15.0f, { 153, 86, 82, 24 });
    setUpChannelBox (*this, channelBox, { 158, 108, 83, 24 }, this);

    setUpDialogLabel (*this, valueLabel, 15.0f, { 152, 43, 114, 24 });

    setSize (300, 150);
}

MidiMessageEditor::~MidiMessageEditor() = default;

void MidiMessageEditor::setUpNumberSlider (juce::Component& parent, juce::Slider& slider, juce::Rectangle<int> bounds,
                                           int textBoxWidth, juce::Slider::Listener* listener)
{
    slider.setRange (0.0, 127.0, 1.0);
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, textBoxWidth, 20);
    slider.addListener (listener);
    slider.setBounds (bounds);
    addDialogChild (parent, slider);
}

void MidiMessageEditor::setUpChannelBox (juce::Component& parent, juce::ComboBox& box, juce::Rectangle<int> bounds,
                                         juce::ComboBox::Listener* listener)
{
    // Ids start at 1 because a combo box uses id 0 for "nothing selected". The item index is
    // therefore the channel minus 1, just as the status byte stores it.
    for (int channel = 1; channel <= 16; ++channel)
        box.addItem (juce::String (channel), channel);

    box.setEditableText (false);
    box.setJustificationType (juce::Justification::centredLeft);
    box.setTextWhenNothingSelected ({});
    box.setTextWhenNoChoicesAvailable ("(no choices)");
    box.addListener (listener);
    // The listener is already attached, so the first selection is made silently; otherwise it
    // would count as an edit.
    box.setSelectedItemIndex (0, juce::dontSendNotification);
    box.setBounds (bounds);
    addDialogChild (parent, box);
}

void MidiMessageEditor::paint (juce::Graphics&)   {}
void MidiMessageEditor::resized()                  {}

// With nothing selected the index is -1, which is raised to 0, so that adding it to a status such
// as 0x90 cannot change the type.
int MidiMessageEditor::channelIndex() const   { return juce::jlimit (0, 15, channelBox.getSelectedItemIndex()); }
int MidiMessageEditor::numberByte() const     { return ((int) numberSlider.getValue()) & 0x7f; }
int MidiMessageEditor::valueByte() const      { return juce::roundToInt (valueSlider.getValue()); }

// Callers check the message pointer first; it is dereferenced here without a test. The message is
// stored before the change is announced, so listeners read the new bytes.
void MidiMessageEditor::replaceMessage (const juce::MidiMessage& replacement)
{
    *message = replacement;
    sendChangeMessage();
}

void MidiMessageEditor::buttonClicked (juce::Button* button)
{
    if (message != nullptr)
    {
        // Added to the type's base value: channel 10 is index 9, so a note on gets the status
        // 0x99.
        const auto c = channelIndex();

        if (button == &noteOnButton)              replaceMessage (juce::MidiMessage (0x90 + c, numberByte(), valueByte()));
        else if (button == &noteOffButton)        replaceMessage (juce::MidiMessage (0x80 + c, numberByte(), valueByte()));
        else if (button == &controllerButton)     replaceMessage (juce::MidiMessage (0xb0 + c, numberByte(), valueByte()));
        else if (button == &programChangeButton)  replaceMessage (juce::MidiMessage (0xc0 + c, numberByte()));
    }

    // A click flips the toggle button by itself. The refresh sets all four from the message again,
    // so clicking the type that is already on leaves it on.
    refreshFromMessage();
}

void MidiMessageEditor::sliderValueChanged (juce::Slider* slider)
{
    if (message != nullptr && (slider == &numberSlider || slider == &valueSlider))
    {
        const auto status = midimessageeditor::statusOf (*message);

        // Types without a case, system messages among them, are not changed by the sliders.
        switch (status >> 4)
        {
            case 0xb:
                replaceMessage (juce::MidiMessage (0xb0 + channelIndex(), numberByte(), valueByte()));
                break;

            case 0x8:
            case 0x9:
            {
                // A note keeps its own status: the channel box is not read here.
                const auto note = slider == &numberSlider ? numberByte() : midimessageeditor::dataByte (*message, 1);
                // Only the slider that moved is read; the other byte comes from the message.
                // Moving the number to 61 on 0x93 60 100 gives 0x93 61 100, with the time stamp
                // kept.
                const auto velocity = slider == &valueSlider ? valueByte() : midimessageeditor::dataByte (*message, 2);
                replaceMessage (juce::MidiMessage (status, note, velocity, message->getTimeStamp()));
                break;
            }

            // A program change has a single data byte, so the value slider plays no part.
            case 0xc:
                replaceMessage (juce::MidiMessage (0xc0 + channelIndex(), numberByte()));
                break;

            default:
                break;
        }
    }

    refreshFromMessage();
}

void MidiMessageEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &channelBox || message == nullptr)
        return;

    const auto status = midimessageeditor::statusOf (*message);

    // From 0xf0 up the lower four bits belong to the system message's type, not to a channel, so
    // such a message must not be altered.
    if (status < 0xf0)
    {
        // The raw data is read-only, so the status is changed in a copy; length, data bytes and
        // time stamp carry over.
        juce::MemoryBlock bytes (message->getRawData(), (size_t) message->getRawDataSize());
        // Keeps the type and swaps the channel: 0x93 with item 9 chosen gives 0x90 | 9 = 0x99. No
        // selection (-1) counts as channel 1.
        bytes[0] = (char) ((status & 0xf0) | juce::jmax (0, channelBox.getSelectedItemIndex()));
        *message = juce::MidiMessage (bytes.getData(), (int) bytes.getSize(), message->getTimeStamp());
    }

    // Sent for system messages too, although their bytes stay as they were.
    sendChangeMessage();
}

void MidiMessageEditor::refreshFromMessage()
{
    if (message != nullptr)
    {
        const auto status = midimessageeditor::statusOf (*message);
        const auto type = status >> 4;

        // Each button is set from the type, so at most one is on, and none for types such as pitch
        // bend.
        noteOnButton.setToggleState (type == 0x9, juce::dontSendNotification);
        noteOffButton.setToggleState (type == 0x8, juce::dontSendNotification);
        controllerButton.setToggleState (type == 0xb, juce::dontSendNotification);
        programChangeButton.setToggleState (type == 0xc, juce::dontSendNotification);

        if (type == 0xb || type == 0x8 || type == 0x9)
        {
            valueSlider.setVisible (! valueHidden);
            // Silent, because a notification would enter sliderValueChanged, which rewrites the
            // message and calls this method again.
            numberSlider.setValue (midimessageeditor::dataByte (*message, 1), juce::dontSendNotification);
            valueSlider.setValue (midimessageeditor::dataByte (*message, 2), juce::dontSendNotification);
        }
        else if (type == 0xc)
        {
            // The value slider is hidden but keeps its number. Going from "Controller 7 - 100" to
            // a program change and back to a controller brings the 100 back.
            numberSlider.setValue (midimessageeditor::dataByte (*message, 1), juce::dontSendNotification);
            valueSlider.setVisible (false);
        }
        else if (status == 0xf0)
        {
            numberSlider.setValue (0, juce::dontSendNotification);
            valueSlider.setValue (0, juce::dontSendNotification);
        }

        // Asynchronous on purpose: a channel the box did not show is written back and announced.
        if (status < 0xf0)
            channelBox.setSelectedItemIndex (status & 0x0f, juce::sendNotificationAsync);
        else
            channelBox.setSelectedId (0, juce::sendNotificationAsync);
    }

    // Comes last to overrule the visibility set above, and holds without a message as well.
    if (valueHidden)
        valueSlider.setVisible (false);
}

juce::String midiMessageToDescription (const juce::MidiMessage& m)
{
    const auto status = midimessageeditor::statusOf (m);
    const auto d1 = midimessageeditor::dataByte (m, 1);
    const auto d2 = midimessageeditor::dataByte (m, 2);

    // Sharp names without octave; getMidiNoteName gives an empty name outside 0 to 127.
    const auto noteText = [d1] { return juce::String (d1) + " (" + juce::MidiMessage::getMidiNoteName (d1, true, false, 3) + ")"; };

    // An empty message has status 0 and would otherwise end as "Unknown Midi Message". The bytes
    // read above are 0 in that case, as dataByte checks the size.
    if (m.getRawDataSize() == 0)
        return "No Message Set";

    switch (status >> 4)
    {
        case 0x8:  return "Note Off " + noteText();
        // By MIDI convention a note on with velocity 0 ends the note: 0x90 61 0 reads "Note Off 61
        // (C#)", 0x90 61 100 reads "Note On 61 (C#)".
        case 0x9:  return (d2 == 0 ? "Note Off " : "Note On ") + noteText();
        case 0xb:  return "Controller " + juce::String (d1) + " - " + juce::String (d2);
        case 0xc:  return "Program Change " + juce::String (d1);
        default:   break;
    }

    // A default-constructed juce::MidiMessage is a system-exclusive message of two bytes, so it
    // falls under the limit of 6.
    if (status == 0xf0)
        return m.getRawDataSize() < 6 ? "No Message Set" : "Sysex";

    return "Unknown Midi Message";
}
