#include "ui/cues/CueEditorBase.h"
#include "ui/cues/CueBasicsEditor.h"
#include "ui/cues/CueTriggerEditor.h"
#include "cues/CommentCue.h"
#include "cues/CueControlCue.h"
#include "cues/GlobalSnapshotCue.h"
#include "cues/MidiMuteCue.h"
#include "cues/ViewSetCue.h"
#include "cues/WorkspaceCue.h"
#include "ui/cues/CommentCueEditor.h"
#include "ui/cues/CueControlCueEditor.h"
#include "ui/cues/GlobalsnapshotCueEditor.h"
#include "ui/cues/MidiMuteCueEditor.h"
#include "ui/cues/ViewSetCueEditor.h"
#include "ui/cues/WorkspaceCueEditor.h"

CueEditorBase::CueEditorBase (Cue* c, DataModule& dataModule)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop),
      cue (c)
{
    jassert (c != nullptr);

    addTypePages (dataModule);

    basicsPage = std::make_unique<CueBasicsEditor> (c, dataModule);
    addTab ("Cue", juce::Colour (tabColour), basicsPage.get(), false);

    if (c->isGroup())
        addPage (std::make_unique<CueTriggerEditor> (c, dataModule), "Triggers");

    // The test connection finds a tab's button by the tab's name.
    for (int i = 0; i < getNumTabs(); ++i)
        getTabbedButtonBar().getTabButton (i)->getProperties().set ("test-id", getTabNames()[i]);

    setCurrentTabIndex (0);
}

CueEditorBase::~CueEditorBase()
{
    basicsPage.reset();
    clearTabs();
}

void CueEditorBase::addTypePages (DataModule& dataModule)
{
    // The type pages come here, one case per CueTypeId, each page added with addPage in tab order.
    switch (cue->getTypeId())
    {
        case MidiMuteCue::midiMuteCueTypeId:             addPage (std::make_unique<MidiMuteCueEditor> (cue, dataModule), "Midi Mute"); break;
        case GlobalSnapshotCue::globalSnapshotCueTypeId: addPage (std::make_unique<GlobalsnapshotCueEditor> (cue, dataModule), "Global Snapshot"); break;
        case CueControlCue::cueControlCueTypeId:         addPage (std::make_unique<CueControlCueEditor> (cue, dataModule), "Control Cues"); break;
        case CommentCue::commentCueTypeId:               addPage (std::make_unique<CommentCueEditor> (cue, dataModule), "Comment"); break;
        case ViewSetCue::viewSetCueTypeId:               addPage (std::make_unique<ViewSetCueEditor> (cue, dataModule), "Recall View Set"); break;
        case WorkspaceCue::workspaceCueTypeId:           addPage (std::make_unique<WorkspaceCueEditor> (cue, dataModule), "Change Workspace"); break;
        default: break;
    }
}

void CueEditorBase::addPage (std::unique_ptr<CueEditorContentBase> page, const juce::String& tabName)
{
    page->setSize (600, 400);
    page->refreshFromCue();
    addTab (tabName, juce::Colour (tabColour), page.release(), true);
}
