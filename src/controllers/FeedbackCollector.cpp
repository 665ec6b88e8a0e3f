#include "controllers/FeedbackCollector.h"
#include "controllers/VmControllable.h"

JUCE_IMPLEMENT_SINGLETON (FeedbackCollector)

FeedbackCollector::~FeedbackCollector()
{
    stopTimer();
    clearSingletonInstance();
}

void FeedbackCollector::add (VmControllable& controllable)
{
    auto* collector = getInstance();
    const juce::ScopedLock sl (collector->lock);
    collector->controllables.addIfNotAlreadyThere (&controllable);

    if (! collector->isTimerRunning())
        collector->startTimer (collectIntervalMs);
}

void FeedbackCollector::remove (VmControllable& controllable)
{
    auto* collector = getInstanceWithoutCreating();

    if (collector == nullptr)
        return;

    const juce::ScopedLock sl (collector->lock);
    collector->controllables.removeFirstMatchingValue (&controllable);

    if (collector->controllables.isEmpty())
        collector->stopTimer();
}

void FeedbackCollector::timerCallback()
{
    // Drained outside the lock and through weak references: handing a report on may delete
    // controllables, this one included.
    juce::Array<juce::WeakReference<VmControllable>> reported;

    {
        const juce::ScopedLock sl (lock);

        for (auto* controllable : controllables)
            if (controllable->getNumPendingUpdates() > 0)
                reported.add (controllable);
    }

    for (auto& controllable : reported)
        while (controllable != nullptr && controllable->handleQueuedUpdate())
        {
        }
}
