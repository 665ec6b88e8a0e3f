/*
 * Links a page to the properties of one cue through a weak reference, so that neither has to
 * outlive the other.
 */
#include "ui/cues/MidiRoutePropertiesWatch.h"

#include "cues/MidiRouteCue.h"

MidiRoutePropertiesWatch::MidiRoutePropertiesWatch (juce::ChangeListener& p)
    : page (p)
{
}

MidiRoutePropertiesWatch::~MidiRoutePropertiesWatch()
{
    if (auto* c = dynamic_cast<MidiRouteCue*> (watchedCue.get()))
        c->getMidiProps().removeChangeListener (&page);
}

void MidiRoutePropertiesWatch::watch (MidiRouteCue& c)
{
    // A cue still alive keeps its registration, even if another is passed. Once it is deleted the
    // reference reads null and a new cue can be watched.
    if (watchedCue != nullptr)
        return;

    c.getMidiProps().addChangeListener (&page);
    watchedCue = &c;
}

void MidiRoutePropertiesWatch::noteChange (juce::ChangeBroadcaster* source)
{
    if (auto* c = dynamic_cast<MidiRouteCue*> (watchedCue.get()); c != nullptr && source == &c->getMidiProps())
        c->announceEditWithoutRefresh();
}
