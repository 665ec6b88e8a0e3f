/*
 * Shows the key zone and filter stored in a route cue by pointing two tabs straight at the cue's
 * MIDI properties. The tabs edit those properties directly; the resulting change message reaches
 * the page, which marks the edit through propertiesWatch before the base class handles it. The two
 * recall switches are written to the cue by buttonClicked().
 */
#include "ui/cues/MidiRouteKeyFilter.h"

#include "cues/MidiRouteCue.h"

MidiRouteKeyFilter::MidiRouteKeyFilter (Cue* c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    // Both values are set before refreshFromCue() first updates the tab at the end of the
    // constructor.
    keyZoneTab.cueMode = true;
    keyZoneTab.dataModule = &dm;

    recallFilterBtn.setName ("recallFilterBtn");
    recallFilterBtn.setTooltip ("When green, the filter  will be recalled in the cue");
    recallZonesBtn.setName ("recallZonesBtn");
    recallZonesBtn.setTooltip ("When green, Key-zones will be recalled in the cue");
    recallZonesBtn.setBounds (8, 88, 96, 24);

    for (juce::Component* child : { (juce::Component*) &keyZoneTab, (juce::Component*) &filterTab,
                                    (juce::Component*) &recallFilterBtn, (juce::Component*) &recallZonesBtn })
        addAndMakeVisible (child);

    recallFilterBtn.addListener (this);
    recallZonesBtn.addListener (this);

    setTestIdsFromNames (*this);
    refreshFromCue();
    setSize (600, 400);
}

MidiRouteKeyFilter::~MidiRouteKeyFilter()
{
    // The tabs must not keep pointing at properties that may go with their cue.
    keyZoneTab.midiProperties = nullptr;
    keyZoneTab.update();
    filterTab.midiProperties = nullptr;
    filterTab.update();
}

void MidiRouteKeyFilter::resized()
{
    keyZoneTab.setBounds (0, 2, proportionOfWidth (0.4902f), 88);
    filterTab.setBounds (proportionOfWidth (0.5f), 2, proportionOfWidth (0.4902f), 88);
    // Follows the left edge of the filter tab, which starts at half the width. recallZonesBtn has
    // a fixed place, set in the constructor.
    recallFilterBtn.setBounds (proportionOfWidth (0.5f), 88, 64, 24);
}

void MidiRouteKeyFilter::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    propertiesWatch.noteChange (source);
    CueEditorContentBase::changeListenerCallback (source);
}

void MidiRouteKeyFilter::refreshFromCue()
{
    auto* c = dynamic_cast<MidiRouteCue*> (cue.get());

    if (c == nullptr)
        return;

    auto& props = c->getMidiProps();
    // The pointer is set before update(), since the tab has nothing else to read from.
    filterTab.midiProperties = &props;
    filterTab.update();

    propertiesWatch.watch (*c);

    keyZoneTab.midiProperties = &props;
    keyZoneTab.update();
    recallZonesBtn.setToggleState (c->getRecallZones(), juce::dontSendNotification);
    recallFilterBtn.setToggleState (c->getRecallFilters(), juce::dontSendNotification);
}

void MidiRouteKeyFilter::buttonClicked (juce::Button* button)
{
    auto* c = dynamic_cast<MidiRouteCue*> (cue.get());

    if (c == nullptr)
        return;

    // The toggle buttons have already flipped, so their state is the new setting.
    if (button == &recallFilterBtn)
        c->setRecallFilters (recallFilterBtn.getToggleState());
    else if (button == &recallZonesBtn)
        c->setRecallZones (recallZonesBtn.getToggleState());
}
