#pragma once

#include "engine/MidiListener.h"
#include <juce_events/juce_events.h>
#include <atomic>

class MidiLearnerObject;

//==============================================================================
/**
    Catches one MIDI message for the learner that is waiting, and hands it over on the message thread.

    The learner is set on the message thread; messages are offered on the MIDI thread (as a MidiListener
    of every input, whose other listeners receive the caught message as well) or, for a processor's own
    sender, on the audio thread. Offering never waits and posts nothing (posting takes the message
    queue's lock and writes to a pipe): the first message the learner accepts is kept in the sender,
    which looks for it on the message thread while a learn waits and announces it with a synchronous
    change message; the learner takes it there. The MIDI thread, which may post, has its catches
    announced at once. Only one learner waits at a time.
*/
class MidiLearnerSender  : public juce::ChangeBroadcaster,
                           public MidiListener,
                           private juce::Timer
{
public:
    MidiLearnerSender() = default;
    ~MidiLearnerSender() override;

    /** MIDI thread: offers the message and announces a catch at once; true when it was taken. */
    bool catchMidiMessage (MidiInputDevice* source, const juce::MidiMessage& message);

    /** MIDI thread: each message of an input is offered (catchMidiMessage). */
    void handleIncomingMidiMessage (MidiInputDevice* source, const juce::MidiMessage& message) override;

    /** MIDI or audio thread; never waits, posts, or allocates for messages of up to 8 bytes. Offers the
        message to the waiting learner; when it accepts, the learn ends and the message thread announces
        the catch within a few milliseconds. With no learner waiting, listening stops. Returns true when
        the message was taken.
    */
    bool offerMessage (const juce::MidiMessage& message) noexcept;

    bool isListening() const noexcept                   { return listening.load(); }
    int getLearnMode() const noexcept                   { return learnMode.load(); }
    MidiLearnerObject* getLearner() const noexcept      { return learner.load(); }

    //==============================================================================
    // Message thread, called by MidiLearnerObject.

    /** Makes the learner the only one waiting, with the tag it hands back. */
    void startListening (MidiLearnerObject& newLearner, int mode);

    /** Stops listening for this learner (nothing happens when another one waits) and returns once no
        offer can still be using it, so that the learner may be deleted.
    */
    void stopListening (MidiLearnerObject& oldLearner);

    /** Announces a caught message to the listeners at once, if one waits; the sender does this by
        itself every few milliseconds while a learn waits. */
    void announceCatch();

    /** Takes the message caught for this learner, if one is waiting for it. */
    bool takeCaughtMessage (MidiLearnerObject& forLearner, juce::MidiMessage& message, int& mode);

private:
    void timerCallback() override;
    void stopLookingWhenNothingCanArrive();
    void detachLearner (MidiLearnerObject* expected);

    std::atomic<MidiLearnerObject*> learner { nullptr };
    std::atomic<bool> listening { false };
    std::atomic<int> learnMode { 0 };
    std::atomic<int> offersInProgress { 0 };

    // The hand-over: written by the offering thread only while no message waits, read by the message
    // thread only while one does.
    std::atomic<bool> caughtMessageWaiting { false };
    MidiLearnerObject* caughtFor = nullptr;
    juce::MidiMessage caughtMessage;
    int caughtMode = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiLearnerSender)
    JUCE_DECLARE_NON_COPYABLE (MidiLearnerSender)
};
