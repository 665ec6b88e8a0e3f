/*
 * Runs one learn from button press to result. Starting registers this object with the sender as
 * learner and change listener; the sender's change message then leads to the callback, which
 * fetches the caught message, ends the learn and hands the message on. The button's own text is
 * kept meanwhile and put back at the end.
 */
#include "engine/MidiLearnerObject.h"
#include "engine/MidiLearnerSender.h"

namespace
{
    const juce::String listeningText ("Listening..");
}

MidiLearnerObject::~MidiLearnerObject()
{
    detachFromSender();
}

bool MidiLearnerObject::accept (const juce::MidiMessage& message)
{
    const auto status = message.getRawData()[0];
    return status != 0xf1 && status != 0xf8 && status != 0xfe;
}

void MidiLearnerObject::startLearning (MidiLearnerSender* newSender, int mode, juce::Button* newLearnButton)
{
    jassert (newSender != nullptr);

    newSender->removeAllChangeListeners();
    newSender->addChangeListener (this);
    newSender->startListening (*this, mode);
    sender = newSender;

    // Must come before the new text is saved: if the same button is still listening, "Listening.."
    // would otherwise be kept as its own text.
    releaseLearnButton();
    learnButton = newLearnButton;

    if (learnButton != nullptr)
    {
        learnButton->setToggleState (true, juce::dontSendNotification);
        savedButtonText = learnButton->getButtonText();
        learnButton->setButtonText (listeningText);
    }
}

void MidiLearnerObject::stopLearning()
{
    detachFromSender();
    releaseLearnButton();
    learnButton = nullptr;
}

bool MidiLearnerObject::isLearning() const noexcept
{
    return sender != nullptr && sender->getLearner() == this;
}

void MidiLearnerObject::changeListenerCallback (juce::ChangeBroadcaster*)
{
    juce::MidiMessage message;
    int mode = 0;

    // Only a message caught for this learner counts; a change message without one is not a new learn.
    if (sender == nullptr || ! sender->takeCaughtMessage (*this, message, mode))
        return;

    learnedMessage = message;
    learnMode = mode;

    if (! accept (learnedMessage))
        return;

    // Ended before delivery, so that a learn started from within learned() is not cancelled here.
    stopLearning();
    learned (learnedMessage, learnMode);
}

void MidiLearnerObject::detachFromSender()
{
    // The reference is weak, so a sender already deleted is skipped. stopListening also waits for
    // offers in progress and discards a catch still waiting for this learner.
    if (auto* s = sender.get())
    {
        s->removeChangeListener (this);
        s->stopListening (*this);
    }

    sender = nullptr;
}

void MidiLearnerObject::releaseLearnButton()
{
    if (learnButton == nullptr)
        return;

    learnButton->setToggleState (false, juce::dontSendNotification);

    if (learnButton->getButtonText() != savedButtonText)
        learnButton->setButtonText (savedButtonText);
}
