#pragma once

#include "controllers/MidiController.h"

//==============================================================================
/**
    A Mackie Control surface: eight strips, each with a fader, an encoder with a ring of lights and a
    push switch, and Rec, Solo, Mute and Select buttons, under a two-line display of 56 characters.

    It makes its 56 controls itself with the messages the surface sends. On top of the MIDI controller
    it greets the surface whenever the output is set, shows the product name and version, then the
    names of the parameters on the faders (top line) and encoders (bottom line); a changing value
    replaces its name for about two seconds. The rings follow the encoders' feedback.

    Display text goes out as 7-bit printable characters only: any other character is sent as '?', so
    that no byte of the text can end the system exclusive message early.

    Owned by the controller manager. Message thread only, apart from the MIDI input of its base.
*/
class MackieMCU  : public MidiController
{
public:
    static const juce::String typeName;

    /** The 56 strip controls; nothing is sent until an output is set. */
    explicit MackieMCU (DataModule*);

    /** Clears the display and says goodbye on it. */
    ~MackieMCU() override;

    //==============================================================================
    juce::String getTypeName() override                 { return typeName; }

    /** The controls' MIDI feedback, then the ring of an encoder. */
    void sendValueToControl (VmControl&, float& value) override;

    /** Recreates the controls from the tree and sorts them into strips by their tags. */
    void restoreFromTree (const juce::ValueTree&, bool keepNewId) override;

    /** A fader's or encoder's value text replaces its name on the display for a while. */
    void controlValueTextChanged (VmControl&, const juce::String& text) override;
    /** The names of the parameters on the faders and encoders, unless the start-up is about to show
        them; the rings of encoders that drive nothing go dark. */
    void controlAssignmentChanged (VmControl&) override;
    void controllerMapChanged (ControllerMap*) override;

    /** Sets the output and greets the surface, which restarts the start-up display. */
    void setMidiOutput (int id) override;

    void timerCallback() override;

    //==============================================================================
    /** Sends the header F0 00 00 66 14 followed by the body (which ends in F7) as one message. */
    void sendSysexBody (const juce::MemoryBlock& body);

    /** Sends "F0 00 00 66 14 " followed by the text, read as hexadecimal byte pairs. */
    void sendSysexText (const juce::String& hexText);

    /** One 7-character cell of a strip (0 to 7) on a line (0 top, 1 bottom): spaces removed, at most six
        characters and at least one space after them. */
    void setLcdCell (int strip, int line, const juce::String& text);

    /** A whole line from its start, padded with spaces to 56 characters. */
    void writeLcdLine (const juce::String& text, int line);

    /** The faders' parameter names on the top line. */
    void updateFaderLine();

    /** The encoders' parameter names on the bottom line. */
    void updateEncoderLine();

    static constexpr int numStrips = 8;
    static constexpr int lineLength = 56;
    static constexpr int cellLength = 7;

    /** The product name shown at start-up. */
    static const juce::String productName;

private:
    using ControlList = juce::Array<juce::WeakReference<VmControl>>;

    void createStripControls();
    void addStripControl (ControlList* list, const juce::String& name, int style, const juce::String& tag,
                          int idOffset, const juce::MidiMessage& learned);
    void sendLcdText (int offset, const juce::String& text);
    void sendRing (int strip, int value);
    void clearStripLists();
    void showValueText (ControlList& list, int line, VmControl&, const juce::String& text);
    void turnOffIdleRings();
    void showNames();
    bool isStartingUp() const noexcept;

    static bool holds (const ControlList& list, int index, const VmControl&);

    static constexpr int displayCounterAtRest = 41;
    static constexpr int displayCounterAfterGreeting = 90;

    const juce::MemoryBlock sysexHeader;
    int displayCounter = displayCounterAtRest;
    juce::StringArray encoderNames;

    // Weak: the user may delete a strip control from the control editor.
    ControlList faders, recButtons, soloButtons, muteButtons, selectButtons, encoders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MackieMCU)
};
