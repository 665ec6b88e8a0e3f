#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

class MidiLearnerSender;

//==============================================================================
/**
    The base of everything that can learn a MIDI message: the operator presses a learn button and the
    next suitable message from the sender is delivered to `learned` on the message thread.

    Learn tags in use: 1 and 2 the lower and upper note of a key zone, 10 the MIDI send cue editor, 11 the
    cue MIDI trigger editor, 12 the global-snapshot trigger editor.
*/
class MidiLearnerObject  : public juce::ChangeListener
{
public:
    MidiLearnerObject() = default;
    ~MidiLearnerObject() override;

    /** Message thread: takes the message the sender caught for this learner and delivers it. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Receives the learned message with the tag given to startLearning. */
    virtual void learned (const juce::MidiMessage& message, int mode) = 0;

    /** Any thread that offers messages. By default everything except time-code quarter frames, timing
        clock and active sensing.
    */
    virtual bool accept (const juce::MidiMessage& message);

    /** Waits for the next accepted message from the sender; the button (optional) shows "Listening..". */
    void startLearning (MidiLearnerSender* sender, int mode, juce::Button* learnButton);

    /** Ends a learn without delivering anything. */
    void stopLearning();

    bool isLearning() const noexcept;

    const juce::MidiMessage& getLearnedMessage() const noexcept     { return learnedMessage; }
    int getLearnMode() const noexcept                                { return learnMode; }

protected:
    juce::MidiMessage learnedMessage;
    int learnMode = 0;

private:
    void detachFromSender();
    void releaseLearnButton();

    juce::Component::SafePointer<juce::Button> learnButton;
    juce::String savedButtonText;
    juce::WeakReference<MidiLearnerSender> sender;

    JUCE_DECLARE_NON_COPYABLE (MidiLearnerObject)
};
