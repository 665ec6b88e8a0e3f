/*
 * Builds the tabbed inspector for one cue. The constructor lets the cue's type id choose the first
 * pages, then appends the page common to every cue and, for groups, the trigger page, so the order
 * of the calls is the order of the tabs. Two kinds of ownership meet here: pages that go through
 * addPage belong to their tabs, while the basics page belongs to this object, and the destructor
 * deals with both. Once built, the set of pages stays as it is until destruction.
 */
#include "ui/cues/CueEditorBase.h"
#include "cues/AudioCue.h"
#include "cues/AudioFadeCue.h"
#include "cues/AudioRouteCue.h"
#include "cues/AudioStopCue.h"
#include "cues/CommentCue.h"
#include "cues/ControllerMapCue.h"
#include "cues/CueControlCue.h"
#include "cues/GainChangeCue.h"
#include "cues/GlobalSnapshotCue.h"
#include "cues/MidiMuteCue.h"
#include "cues/MidiRouteCue.h"
#include "cues/MidiSendCue.h"
#include "cues/OSCsendCue.h"
#include "cues/PluginSnapshotCue.h"
#include "cues/PluginStateCue.h"
#include "cues/TempoChangeCue.h"
#include "cues/ViewSetCue.h"
#include "cues/WorkspaceCue.h"
#include "ui/cues/AudioCueLevelsEditor.h"
#include "ui/cues/AudioCueSourceEditor.h"
#include "ui/cues/AudioRouteEditor.h"
#include "ui/cues/CommentCueEditor.h"
#include "ui/cues/ControllerMapCueEditor.h"
#include "ui/cues/CueBasicsEditor.h"
#include "ui/cues/CueControlCueEditor.h"
#include "ui/cues/CueTriggerEditor.h"
#include "ui/cues/GainCueEditor.h"
#include "ui/cues/GlobalsnapshotCueEditor.h"
#include "ui/cues/MidiMuteCueEditor.h"
#include "ui/cues/MidiRouteEditor.h"
#include "ui/cues/MidiRouteKeyFilter.h"
#include "ui/cues/MidiSendCueEditor.h"
#include "ui/cues/OSCsendCueEditor.h"
#include "ui/cues/PluginSnapshotCueContent.h"
#include "ui/cues/PluginSnapshotFilterEditor.h"
#include "ui/cues/StateChangeEditor.h"
#include "ui/cues/StopAudioCueEditor.h"
#include "ui/cues/TempoCueContent.h"
#include "ui/cues/ViewSetCueEditor.h"
#include "ui/cues/WorkspaceCueEditor.h"

CueEditorBase::CueEditorBase (Cue* c, DataModule& dataModule)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop),
      cue (c)
{
    // Null is a broken precondition, since addTypePages dereferences the pointer at once;
    // CueEditorArea drops its inspector rather than build one for a null cue.
    jassert (c != nullptr);

    addTypePages (dataModule);

    basicsPage = std::make_unique<CueBasicsEditor> (c, dataModule);
    // The last argument tells the tab not to delete its content, because basicsPage already owns
    // it; true here would delete the page twice.
    addTab ("Cue", juce::Colour (tabColour), basicsPage.get(), false);

    // A group without type pages ends up with "Cue" at 0 and "Triggers" at 1; an audio cue that is
    // no group has "Source" at 0, "Levels" at 1 and "Cue" at 2.
    if (c->isGroup())
        addPage (std::make_unique<CueTriggerEditor> (c, dataModule), "Triggers");

    // The test connection finds a tab's button by the tab's name.
    for (int i = 0; i < getNumTabs(); ++i)
        getTabbedButtonBar().getTabButton (i)->getProperties().set ("test-id", getTabNames()[i]);

    // Index 0 is the first type page, or "Cue" when the type has none. CueEditorArea may select
    // another tab straight afterwards.
    setCurrentTabIndex (0);
}

CueEditorBase::~CueEditorBase()
{
    // The tab component refers to its contents weakly, so it copes with this page going first;
    // clearTabs then deletes the pages that the tabs own.
    basicsPage.reset();
    clearTabs();
}

void CueEditorBase::addTypePages (DataModule& dataModule)
{
    // The type pages come here, one case per CueTypeId, each page added with addPage in tab order.
    switch (cue->getTypeId())
    {
        // A case may append several pages: the break stands after the last one, and the calls run
        // in tab order.
        case AudioCue::audioCueTypeId:                   addPage (std::make_unique<AudioCueSourceEditor> (cue, dataModule), "Source");
                                                         addPage (std::make_unique<AudioCueLevelsEditor> (cue, dataModule, false), "Levels"); break;
        // Shares its page class with the audio cue's levels; the flag passed as true instead of
        // false tells the two uses apart.
        case AudioFadeCue::audioFadeCueTypeId:           addPage (std::make_unique<AudioCueLevelsEditor> (cue, dataModule, true), "Levels"); break;
        case GainChangeCue::gainChangeCueTypeId:         addPage (std::make_unique<GainCueEditor> (cue, dataModule), "Change Gain"); break;
        case PluginStateCue::pluginStateCueTypeId:       addPage (std::make_unique<StateChangeEditor> (cue, dataModule), "Processing States"); break;
        case TempoChangeCue::tempoChangeCueTypeId:       addPage (std::make_unique<TempoCueContent> (cue, dataModule), "Tempo Settings"); break;
        case AudioStopCue::audioStopCueTypeId:           addPage (std::make_unique<StopAudioCueEditor> (cue, dataModule), "Stop Audio Cue"); break;
        case AudioRouteCue::audioRouteCueTypeId:         addPage (std::make_unique<AudioRouteEditor> (cue, dataModule), "Change Routing"); break;
        case ControllerMapCue::controllerMapCueTypeId:   addPage (std::make_unique<ControllerMapCueEditor> (cue, dataModule), "Controller Map"); break;
        case MidiSendCue::midiSendCueTypeId:             addPage (std::make_unique<MidiSendCueEditor> (cue, dataModule), "Send Midi Message"); break;
        case MidiRouteCue::midiRouteCueTypeId:           addPage (std::make_unique<MidiRouteEditor> (cue, dataModule), "Midi Routing");
                                                         addPage (std::make_unique<MidiRouteKeyFilter> (cue, dataModule), "Key Zones & Filter"); break;
        case MidiMuteCue::midiMuteCueTypeId:             addPage (std::make_unique<MidiMuteCueEditor> (cue, dataModule), "Midi Mute"); break;
        case GlobalSnapshotCue::globalSnapshotCueTypeId: addPage (std::make_unique<GlobalsnapshotCueEditor> (cue, dataModule), "Global Snapshot"); break;
        case CueControlCue::cueControlCueTypeId:         addPage (std::make_unique<CueControlCueEditor> (cue, dataModule), "Control Cues"); break;
        case CommentCue::commentCueTypeId:               addPage (std::make_unique<CommentCueEditor> (cue, dataModule), "Comment"); break;
        case ViewSetCue::viewSetCueTypeId:               addPage (std::make_unique<ViewSetCueEditor> (cue, dataModule), "Recall View Set"); break;
        case OSCsendCue::oscSendCueTypeId:               addPage (std::make_unique<OSCsendCueEditor> (cue, dataModule), "OSC"); break;
        case PluginSnapshotCue::pluginSnapshotCueTypeId: addPage (std::make_unique<PluginSnapshotCueContent> (cue, dataModule), "Plugin Snapshot Settings");
                                                         addPage (std::make_unique<PluginSnapshotFilterEditor> (cue, dataModule), "Snapshot Filter"); break;
        case WorkspaceCue::workspaceCueTypeId:           addPage (std::make_unique<WorkspaceCueEditor> (cue, dataModule), "Change Workspace"); break;
        // A type without a case is no error: its inspector simply starts with the "Cue" page.
        default: break;
    }
}

// Filling happens here, on the finished page, because refreshFromCue is pure virtual in the base
// class and its constructor could not reach the override of the derived page.
void CueEditorBase::addPage (std::unique_ptr<CueEditorContentBase> page, const juce::String& tabName)
{
    // A provisional size, so the page is not empty while it fills its controls; the tab component
    // sets the real bounds when it lays out its contents.
    page->setSize (600, 400);
    page->refreshFromCue();
    // Ownership passes from the unique_ptr to the tab: release gives up the pointer, and the final
    // true makes the tab component delete the page with its tab.
    addTab (tabName, juce::Colour (tabColour), page.release(), true);
}
