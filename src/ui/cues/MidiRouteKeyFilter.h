#pragma once

#include "ui/cues/CueEditorContentBase.h"
#include "ui/cues/MidiRoutePropertiesWatch.h"
#include "ui/plugins/MidiFilterTab.h"
#include "ui/plugins/MidiKeyZoneTab.h"

/**
    The "Key Zones & Filter" page of a MIDI route cue: the key zone and filter stored in the cue, and
    whether the cue recalls them (the same switches as on the "Midi Routing" page). The key zone learns
    from every MIDI input, since the stored properties belong to no processor. Edits of the stored
    properties mark the project changed. Message thread only.
*/
class MidiRouteKeyFilter  : public CueEditorContentBase,
                            public juce::Button::Listener
{
public:
    MidiRouteKeyFilter (Cue* cue, DataModule&);
    ~MidiRouteKeyFilter() override;

    void paint (juce::Graphics&) override   {}
    void resized() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void refreshFromCue() override;
    void buttonClicked (juce::Button*) override;

    MidiKeyZoneTab keyZoneTab;
    MidiFilterTab filterTab;
    juce::ToggleButton recallFilterBtn { "Filter" };
    juce::ToggleButton recallZonesBtn { "Key-Zones" };

private:
    MidiRoutePropertiesWatch propertiesWatch { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiRouteKeyFilter)
};
