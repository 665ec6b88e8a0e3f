#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce { class MidiMessage; }

/**
    A small fixed form, 300 x 150, that edits one MIDI channel message in place: its type (note on,
    note off, controller, program change), its channel, its number and its value.

    The owner keeps the message, points `message` at it (setting the pointer does not refresh) and
    calls refreshFromMessage; every edit rewrites the message at once and sends a change message, so
    owners that listen hear of edits asynchronously, several edits possibly as one call. With no
    message the controls are inert. The editor knows nothing about what the message is for.

    Message thread only.
*/
class MidiMessageEditor  : public juce::Component,
                           public juce::ChangeBroadcaster,
                           public juce::Button::Listener,
                           public juce::Slider::Listener,
                           public juce::ComboBox::Listener
{
public:
    MidiMessageEditor();
    ~MidiMessageEditor() override;

    /** The edited message; not owned, null at first. It must outlive the editor or be reset to null. */
    juce::MidiMessage* message = nullptr;

    /** For owners that have no use for a value: keeps the value slider hidden whatever the type. */
    bool valueHidden = false;

    /** Shows the message in the controls; call after pointing the editor at a message and whenever the
        message changed elsewhere. */
    void refreshFromMessage();

    /** The number sliders of the MIDI forms: 0 to 127 in steps of 1, increment and decrement buttons,
        an editable text box on the left; added visible to the parent. */
    static void setUpNumberSlider (juce::Component& parent, juce::Slider&, juce::Rectangle<int> bounds,
                                   int textBoxWidth, juce::Slider::Listener*);

    /** The channel boxes of the MIDI forms: items "1" to "16" with ids 1 to 16, the first shown, an
        empty text when nothing is selected; added visible to the parent. */
    static void setUpChannelBox (juce::Component& parent, juce::ComboBox&, juce::Rectangle<int> bounds,
                                 juce::ComboBox::Listener*);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    juce::Label typeLabel { "new label", "Message Type" };
    juce::ToggleButton noteOnButton { "Note On" };
    juce::ToggleButton noteOffButton { "Note Off" };
    juce::ToggleButton controllerButton { "Controller" };
    juce::ToggleButton programChangeButton { "Program Change" };
    juce::Slider numberSlider { "msgNumberSlider" };
    juce::Slider valueSlider { "msgValueSlider" };
    juce::Label numberLabel { "new label", "Message number" };
    juce::Label channelLabel { "new label", "Channel:" };
    juce::ComboBox channelBox { "comboCh" };
    juce::Label valueLabel { "valueLabel", "Message Value:" };

private:
    int channelIndex() const;
    int numberByte() const;
    int valueByte() const;
    void replaceMessage (const juce::MidiMessage&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMessageEditor)
};

/** The one-line text of a MIDI message, channel left out: "Note On 61 (C#)", "Note Off 60 (C)" (also
    for a note on of velocity 0), "Controller 7 - 127", "Program Change 5", "Sysex", "No Message Set"
    for a message that was never set (a short system-exclusive message) and "Unknown Midi Message"
    for anything else. */
juce::String midiMessageToDescription (const juce::MidiMessage&);
