#pragma once

#include "controllers/MidiControl.h"
#include "controllers/VmController.h"
#include "engine/MidiListener.h"
#include "engine/MidiMessageFifo.h"

class MidiHandler;
class MidiOutputDevice;

//==============================================================================
/**
    A controller whose controls are driven by a MIDI input and send their feedback to a MIDI output.

    It listens to one input device, or to every input device present, by id. Messages arrive on the
    MIDI thread and only enter a lock-free queue; a 50 ms timer on the message thread drains it, lets
    learning controls learn, hands values to the matching controls and releases feedback held back
    while input arrived. Feedback goes to one output device (queued for its next block) or at once to
    every open output.

    Owned by the controller manager. Everything but handleIncomingMidiMessage runs on the message
    thread.
*/
class MidiController  : public VmController,
                        public MidiListener,
                        public juce::Timer
{
public:
    static const juce::String typeName;

    /** No input, no output, an empty queue; the timer runs from here to the destructor. */
    explicit MidiController (DataModule*);
    ~MidiController() override;

    //==============================================================================
    juce::String getTypeName() override                 { return typeName; }
    juce::String getShortTypeName() override            { return "MIDI"; }

    using VmController::addControl;

    /** A new MidiControl named after its style; a fader gets the exponential curve. */
    VmControl* addControl (int style) override;

    /** Rebuilds the value as the control's learned kind of message and sends it. */
    void sendValueToControl (VmControl&, float& value) override;

    void writeToTree (juce::ValueTree&) override;

    /** The controls and common keys, then the device ids, which are set again (input first). */
    void restoreFromTree (const juce::ValueTree&, bool keepNewId) override;

    //==============================================================================
    /** Leaves the previous input and listens to this one: 0 none, -1 no device, allMidiDevicesId every
        input device present now, else the device with that id when there is one. The controller keeps
        its input when a new project or a loaded setup makes the devices anew. Setting the same id again
        attaches again, which finds a device added since. Sends a change message. */
    void setMidiInput (int id);

    /** Feedback goes to the output device with that id, and to the device made under it when a new
        project or a loaded setup makes the devices anew; allMidiDevicesId sends to every open output;
        any id without a device sends nowhere. No change message. */
    virtual void setMidiOutput (int id);

    int getMidiInputId() const noexcept                 { return midiInputId; }
    int getMidiOutputId() const noexcept                { return midiOutputId; }
    int getMidiControllerType() const noexcept          { return midiControllerType; }

    static constexpr int allMidiDevicesId = 10001;

    //==============================================================================
    /** The MIDI thread: queues a copy of the message and nothing else. A full queue drops it. */
    void handleIncomingMidiMessage (MidiInputDevice* source, const juce::MidiMessage&) override;

    /** Drains the queue and releases held feedback. */
    void timerCallback() override;

    static constexpr int timerIntervalMs = 50;

    /** Ticks a control holds its feedback after an input, with "Don't send while receiving" on. */
    static constexpr int feedbackHoldTicksAfterInput = 5;

protected:
    /** Sees every drained message before the controls do. */
    virtual void handleMidiMessage (const juce::MidiMessage&)   {}

    /** Sends by the output rule: every open output, the chosen device's queue, or nowhere. */
    void sendMidiMessage (const juce::MidiMessage&);

    /** 0 a plain MIDI controller, 1 a Mackie Control surface; stored and read, used for nothing else. */
    int midiControllerType = 0;

private:
    void handleQueuedMessage (const juce::MidiMessage&);
    void releaseHeldFeedback();
    void leaveInput();
    void findOutputDevice();
    MidiHandler* getMidiHandler() const;

    MidiMessageFifo incomingMessages;
    int midiInputId = 0;
    int midiOutputId = 0;

    // Keeps the device alive while held, even after the engine removed (and closed) it.
    std::shared_ptr<MidiOutputDevice> midiOutputDevice;

    // The handler's count of device setups when the output device was found.
    int outputSetupsSeen = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiController)
};
