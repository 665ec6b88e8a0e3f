/*
 * Turns a signal from the audio thread into listener calls on the message thread, with
 * callListeners as the wake's callback. Both static entry points use the instance only if it
 * already exists, so neither creates one.
 */
#include "processors/MeterActivityWake.h"
#include "engine/MessageThreadCheck.h"

JUCE_IMPLEMENT_SINGLETON (MeterActivityWake)

MeterActivityWake::MeterActivityWake()
    : wake ("Meter wake", [this] { callListeners(); })
{
}

MeterActivityWake::~MeterActivityWake()
{
    clearSingletonInstance();
}

void MeterActivityWake::addListener (Listener* listener)
{
    listeners.add (listener);
}

void MeterActivityWake::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

// When several threads see the wake armed, exchange returns true to just one of them, so one arm
// gives one signal.
void MeterActivityWake::activityStarted() noexcept
{
    // A relaxed look first: while the refreshers run this is all a block costs.
    if (auto* instance = getInstanceWithoutCreating())
        if (instance->armed.load (std::memory_order_relaxed) && instance->armed.exchange (false))
            instance->wake.signal();
}

void MeterActivityWake::wakeListeners()
{
    auto* instance = getInstanceWithoutCreating();

    if (instance == nullptr)
        return;

    if (MessageThreadCheck::isMessageThread())
        instance->callListeners();
    else
        instance->wake.signal();
}

void MeterActivityWake::callListeners()
{
    listeners.call ([] (Listener& l) { l.meterActivityStarted(); });
}
