// "Stop All" by its key: Shift+Escape in a cue list window reaches the program's command manager
// through the window's key mappings and stops the audio cues that run.

#include "cues/AudioCue.h"
#include "cues/CueListManager.h"
#include "engine/AudioCuePlayer.h"
#include "engine/TestAudioFiles.h"
#include "ui/cues/CueEditorTestKit.h"
#include "ui/cues/CueListComponent.h"
#include "ui/cues/CueListWindow.h"
#include "ui/cues/CueListWindowManager.h"
#include "ui/shell/MainComponentFixture.h"
#include "ui/shell/WidgetWindow.h"

using namespace velmora::test;

namespace
{
    struct StopAllKeyTest  : public MainComponentFixture
    {
        TestAudioFiles files { 48000.0 };
    };
}

TEST_F (StopAllKeyTest, ShiftEscapeInTheCueListWindowStopsARunningAudioCue)
{
    auto* list = dataModule->getCueListManager().addCueList();
    auto* cue = new AudioCue();
    cue->setAudioFileName (files.write ("Long.wav", 2, 48000 * 30, [] (int, int) { return 0.25f; }).getFullPathName());
    list->insertCue (cue, 0, false);
    list->setNextCue (cue);

    auto& windows = main->getCueListWindowManager();
    windows.showWindowForList (*list);
    ASSERT_EQ (windows.getWindows().size(), 1);
    auto& window = *windows.getWindows().getFirst();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return window.isShowing() && window.getPeer() != nullptr; }, 10000));

    auto* go = cueeditortest::find<juce::Button> (window.getContent(), "goButton");
    ASSERT_NE (go, nullptr);
    widgettest::click (*go, go->getLocalBounds().getCentre());
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return cue->isRunning() && cue->getPlayer() != nullptr && cue->getPlayer()->isActive(); }, 10000))
        << "Go Next starts the audio cue";

    // Escape alone is another command ("MIDI Panic"): it leaves the cue running.
    window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    dispatchMessages();
    EXPECT_TRUE (cue->isRunning());

    window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return ! cue->isRunning() && (cue->getPlayer() == nullptr || ! cue->getPlayer()->isActive()); }, 10000))
        << "Shift+Escape stops it";
}
