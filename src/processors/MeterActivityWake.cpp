#include "processors/MeterActivityWake.h"

JUCE_IMPLEMENT_SINGLETON (MeterActivityWake)

MeterActivityWake::MeterActivityWake()
    : wake ("Meter wake", [this] { listeners.call ([] (Listener& l) { l.meterActivityStarted(); }); })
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

void MeterActivityWake::activityStarted() noexcept
{
    // A relaxed look first: while the refreshers run this is all a block costs.
    if (auto* instance = getInstanceWithoutCreating())
        if (instance->armed.load (std::memory_order_relaxed) && instance->armed.exchange (false))
            instance->wake.signal();
}
