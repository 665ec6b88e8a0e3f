#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "AwaitTimers.h"

namespace velmora::test
{
    /** Answers the modal question boxes that code under test runs in its own modal loop: while it lives,
        every box that comes up is noted and answered with the button whose text is next in the list
        (the last answer repeats). */
    class AlertAnswerer  : private juce::Timer
    {
    public:
        explicit AlertAnswerer (juce::StringArray buttonTexts) : answers (std::move (buttonTexts))  { startTimer (lookIntervalMs); }
        ~AlertAnswerer() override                                                                  { stopTimer(); }

        /** How often it looks for a box to answer. */
        static constexpr int lookIntervalMs = 20;

        /** The titles of the boxes answered, in order. */
        juce::StringArray titles;

        /** The titles once every message posted so far has been delivered and the answerer has looked
            again: for checks that no box came up, which a fixed wait on a busy machine passes too soon. */
        juce::StringArray titlesAfterNextLook()
        {
            deliverPendingMessages();
            awaitTimersDueWithin (lookIntervalMs);
            return titles;
        }

        /** Delivers messages until that many boxes in all have been answered and what the answers call
            back has run: for questions that do not wait. False when that did not happen within the
            time-out. */
        bool awaitAnswers (int count, int timeoutMs = 20000)
        {
            return dispatchMessagesUntil ([this, count] { return titles.size() >= count; }, timeoutMs)
                && deliverPendingMessages (timeoutMs);
        }

        /** Called with each box just before it is answered, while the code under test waits in it. */
        std::function<void (juce::AlertWindow&)> beforeAnswer;

    private:
        void timerCallback() override
        {
            auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

            if (box == nullptr || box == answered)
                return;

            const auto text = answers[juce::jmin (titles.size(), answers.size() - 1)];

            for (auto* child : box->getChildren())
            {
                if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                {
                    answered = box;
                    titles.add (box->getName());

                    if (beforeAnswer != nullptr)
                        beforeAnswer (*box);

                    button->triggerClick();
                    return;
                }
            }
        }

        juce::StringArray answers;
        juce::Component::SafePointer<juce::AlertWindow> answered;
    };

    /** A box's message (the framework keeps it only in the box's accessible description). */
    inline juce::String messageOf (const juce::AlertWindow& box)
    {
        return box.getDescription().fromFirstOccurrenceOf (box.getName() + ". ", false, false);
    }

    /** Closes the asynchronous message boxes that are showing and returns their titles. */
    inline juce::StringArray closeMessageBoxes()
    {
        juce::StringArray titles;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
        {
            if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            {
                titles.add (box->getName());
                box->exitModalState (0);
            }
        }

        // The boxes go in the modal manager's message, posted by now.
        deliverPendingMessages();
        return titles;
    }
}
