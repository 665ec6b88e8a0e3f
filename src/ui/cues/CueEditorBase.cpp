#include "ui/cues/CueEditorBase.h"
#include "ui/cues/CueBasicsEditor.h"
#include "ui/cues/CueTriggerEditor.h"
#include "ui/cues/GainCueEditor.h"
#include "ui/cues/StateChangeEditor.h"
#include "ui/cues/TempoCueContent.h"
#include "ui/cues/StopAudioCueEditor.h"
#include "ui/cues/AudioRouteEditor.h"
#include "ui/cues/ControllerMapCueEditor.h"
#include "cues/GainChangeCue.h"
#include "cues/PluginStateCue.h"
#include "cues/TempoChangeCue.h"
#include "cues/AudioStopCue.h"
#include "cues/AudioRouteCue.h"
#include "cues/ControllerMapCue.h"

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
    const auto type = cue->getTypeId();

    if (type == GainChangeCue::gainChangeCueTypeId)      addPage (std::make_unique<GainCueEditor> (cue, dataModule), "Change Gain");
    if (type == PluginStateCue::pluginStateCueTypeId)    addPage (std::make_unique<StateChangeEditor> (cue, dataModule), "Processing States");
    if (type == TempoChangeCue::tempoChangeCueTypeId)    addPage (std::make_unique<TempoCueContent> (cue, dataModule), "Tempo Settings");
    if (type == AudioStopCue::audioStopCueTypeId)        addPage (std::make_unique<StopAudioCueEditor> (cue, dataModule), "Stop Audio Cue");
    if (type == AudioRouteCue::audioRouteCueTypeId)      addPage (std::make_unique<AudioRouteEditor> (cue, dataModule), "Change Routing");
    if (type == ControllerMapCue::controllerMapCueTypeId) addPage (std::make_unique<ControllerMapCueEditor> (cue, dataModule), "Controller Map");
}

void CueEditorBase::addPage (std::unique_ptr<CueEditorContentBase> page, const juce::String& tabName)
{
    page->setSize (600, 400);
    page->refreshFromCue();
    addTab (tabName, juce::Colour (tabColour), page.release(), true);
}
