#include "engine/MidiLearnerSender.h"
#include "engine/MidiLearnerObject.h"

#include <thread>

namespace
{
    // How often the message thread looks for a caught message while a learn waits.
    constexpr int catchPollMs = 10;
}

MidiLearnerSender::~MidiLearnerSender()
{
    masterReference.clear();
}

void MidiLearnerSender::handleIncomingMidiMessage (MidiInputDevice* source, const juce::MidiMessage& message)
{
    catchMidiMessage (source, message);
}

bool MidiLearnerSender::catchMidiMessage (MidiInputDevice*, const juce::MidiMessage& message)
{
    // The MIDI thread may post: its catch is announced at once rather than at the next look.
    const auto taken = offerMessage (message);

    if (taken)
        sendChangeMessage();

    return taken;
}

bool MidiLearnerSender::offerMessage (const juce::MidiMessage& message) noexcept
{
    // Counting in before reading the learner lets stopListening wait until no offer can still call it.
    ++offersInProgress;
    auto* current = learner.load();
    bool taken = false;

    if (current == nullptr)
    {
        listening = false;
    }
    else if (! caughtMessageWaiting.load (std::memory_order_acquire)
              && current->accept (message)
              && learner.compare_exchange_strong (current, nullptr))
    {
        caughtMessage = message;
        caughtMode = learnMode.load();
        caughtFor = current;
        caughtMessageWaiting.store (true, std::memory_order_release);
        listening = false;
        taken = true;
    }

    --offersInProgress;
    return taken;
}

void MidiLearnerSender::announceCatch()
{
    if (caughtMessageWaiting.load (std::memory_order_acquire))
        sendSynchronousChangeMessage();
}

void MidiLearnerSender::timerCallback()
{
    announceCatch();
    stopLookingWhenNothingCanArrive();
}

void MidiLearnerSender::stopLookingWhenNothingCanArrive()
{
    // Read in this order: an offer that took the learner away counts as in progress until its catch waits.
    if (learner.load() == nullptr && offersInProgress.load() == 0 && ! caughtMessageWaiting.load())
        stopTimer();
}

//==============================================================================
void MidiLearnerSender::startListening (MidiLearnerObject& newLearner, int mode)
{
    detachLearner (learner.load());

    // A message caught for an earlier learn that nobody took any more must not block this one.
    caughtMessageWaiting = false;
    learnMode = mode;
    listening = true;
    learner = &newLearner;
    startTimer (catchPollMs);
}

void MidiLearnerSender::stopListening (MidiLearnerObject& oldLearner)
{
    if (learner.load() == &oldLearner)
        listening = false;

    detachLearner (&oldLearner);

    if (caughtMessageWaiting.load() && caughtFor == &oldLearner)
        caughtMessageWaiting = false;

    stopLookingWhenNothingCanArrive();
}

void MidiLearnerSender::detachLearner (MidiLearnerObject* expected)
{
    learner.compare_exchange_strong (expected, nullptr);

    // Offers last microseconds and never wait for this thread, so this wait is short.
    while (offersInProgress.load() != 0)
        std::this_thread::yield();
}

bool MidiLearnerSender::takeCaughtMessage (MidiLearnerObject& forLearner, juce::MidiMessage& message, int& mode)
{
    if (! caughtMessageWaiting.load (std::memory_order_acquire) || caughtFor != &forLearner)
        return false;

    message = caughtMessage;
    mode = caughtMode;
    caughtMessageWaiting.store (false, std::memory_order_release);
    return true;
}
