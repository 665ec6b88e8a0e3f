#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processors/ProcessorSelectionListener.h"

/**
    The user's selected processors (plug-ins and chains) by uid, in selection order. Every selection
    goes through selectOnly, so it holds at most one uid: the selected processor, or none (0 from
    getSelectedItem (0)). Each change also sends an asynchronous change message; the processor
    listeners hear of each uid entering and leaving, the most recently added listener first.

    One exists, inside the plug-in window manager. Message thread only.
*/
class ProcessorSelectionSet  : public juce::SelectedItemSet<juce::uint32>
{
public:
    ProcessorSelectionSet() = default;

    /** A listener added twice is held once. */
    void addListener (ProcessorSelectionListener*);
    void removeListener (ProcessorSelectionListener*);

private:
    void itemSelected (juce::uint32 uid) override;
    void itemDeselected (juce::uint32 uid) override;

    juce::ListenerList<ProcessorSelectionListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorSelectionSet)
};
