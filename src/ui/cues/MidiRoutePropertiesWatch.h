#pragma once

#include <juce_events/juce_events.h>

class Cue;
class MidiRouteCue;

/**
    Keeps a MIDI route cue page registered with the cue's stored MIDI properties, which the page's tabs
    edit, and ends the registration with the page while the cue still exists. Message thread only.
*/
class MidiRoutePropertiesWatch
{
public:
    explicit MidiRoutePropertiesWatch (juce::ChangeListener& page);
    ~MidiRoutePropertiesWatch();

    /** Registers the page with the cue's properties, once. */
    void watch (MidiRouteCue&);

    /** A change of the watched properties is an edit of the cue: the project is marked changed. */
    void noteChange (juce::ChangeBroadcaster* source);

private:
    juce::ChangeListener& page;
    juce::WeakReference<Cue> watchedCue;

    JUCE_DECLARE_NON_COPYABLE (MidiRoutePropertiesWatch)
};
