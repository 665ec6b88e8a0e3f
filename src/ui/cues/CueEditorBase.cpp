#include "ui/cues/CueEditorBase.h"
#include "cues/AudioCue.h"
#include "cues/AudioFadeCue.h"
#include "ui/cues/AudioCueLevelsEditor.h"
#include "ui/cues/AudioCueSourceEditor.h"
#include "ui/cues/CueBasicsEditor.h"
#include "ui/cues/CueTriggerEditor.h"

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
    if (cue->getTypeId() == AudioCue::audioCueTypeId)      addPage (std::make_unique<AudioCueSourceEditor> (cue, dataModule), "Source");
    if (cue->getTypeId() == AudioCue::audioCueTypeId)      addPage (std::make_unique<AudioCueLevelsEditor> (cue, dataModule, false), "Levels");
    if (cue->getTypeId() == AudioFadeCue::audioFadeCueTypeId) addPage (std::make_unique<AudioCueLevelsEditor> (cue, dataModule, true), "Levels");
}

void CueEditorBase::addPage (std::unique_ptr<CueEditorContentBase> page, const juce::String& tabName)
{
    page->setSize (600, 400);
    page->refreshFromCue();
    addTab (tabName, juce::Colour (tabColour), page.release(), true);
}
