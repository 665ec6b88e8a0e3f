#include "controllers/FeedbackCollector.h"
#include "controllers/VmControllable.h"

JUCE_IMPLEMENT_SINGLETON (FeedbackCollector)

FeedbackCollector::FeedbackCollector()
    : juce::Thread ("Feedback collector")
{
    startThread();
}

FeedbackCollector::~FeedbackCollector()
{
    signalThreadShouldExit();
    wakeUp.signal();
    stopThread (-1);
    cancelPendingUpdate();
    clearSingletonInstance();
}

void FeedbackCollector::add (VmControllable& controllable)
{
    auto* collector = getInstance();
    const juce::ScopedLock sl (collector->lock);
    collector->controllables.addIfNotAlreadyThere (&controllable);
}

void FeedbackCollector::remove (VmControllable& controllable)
{
    auto* collector = getInstanceWithoutCreating();

    if (collector == nullptr)
        return;

    const juce::ScopedLock sl (collector->lock);
    collector->controllables.removeFirstMatchingValue (&controllable);
}

void FeedbackCollector::reportQueued() noexcept
{
    // Any thread: an atomic exchange and, for the first report since the last drain began, a
    // semaphore post.
    if (auto* collector = getInstanceWithoutCreating())
        if (! collector->drainRequested.exchange (true))
            collector->wakeUp.signal();
}

void FeedbackCollector::run()
{
    for (;;)
    {
        wakeUp.wait();

        if (threadShouldExit())
            return;

        ++drainsRequested;
        triggerAsyncUpdate();
    }
}

void FeedbackCollector::handleAsyncUpdate()
{
    // Cleared before looking: a report queued from here on wakes the collector again, and one queued
    // before is seen below.
    drainRequested = false;

    // Drained outside the lock and through weak references: handing a report on may delete
    // controllables, this one included.
    juce::Array<juce::WeakReference<VmControllable>> reported;

    {
        const juce::ScopedLock sl (lock);

        for (auto* controllable : controllables)
            if (controllable->getNumPendingUpdates() > 0 || controllable->hasReportedChange())
                reported.add (controllable);
    }

    for (auto& controllable : reported)
    {
        if (controllable != nullptr)
            controllable->handleReportedChange();

        while (controllable != nullptr && controllable->handleQueuedUpdate())
        {
        }
    }
}
