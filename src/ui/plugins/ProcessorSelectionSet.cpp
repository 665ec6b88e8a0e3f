/*
 * Passes the base set's select and deselect hooks on to the registered listeners, so code that
 * changes the selection need not notify them itself; uids go out as int.
 */
#include "ui/plugins/ProcessorSelectionSet.h"

void ProcessorSelectionSet::addListener (ProcessorSelectionListener* listener)
{
    listeners.add (listener);
}

void ProcessorSelectionSet::removeListener (ProcessorSelectionListener* listener)
{
    listeners.remove (listener);
}

void ProcessorSelectionSet::itemSelected (juce::uint32 uid)
{
    listeners.call ([uid] (ProcessorSelectionListener& l) { l.processorSelected ((int) uid); });
}

void ProcessorSelectionSet::itemDeselected (juce::uint32 uid)
{
    listeners.call ([uid] (ProcessorSelectionListener& l) { l.processorDeselected ((int) uid); });
}
