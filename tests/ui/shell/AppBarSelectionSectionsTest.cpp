#include "AppBarFixture.h"

#include "controllers/ControllerManager.h"
#include "cues/AddCue.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "processors/ProcessorManager.h"
#include "processors/VmProcessorBase.h"
#include "ui/look/TarnwickLookAndFeel.h"
#include "ui/plugins/ViewSet.h"

using namespace velmora::test;

namespace
{
    struct AppBarSelectionSectionsTest  : public AppBarFixture
    {
        ProcessorSelectionSet& selection()   { return main->getPluginWindowManager().getSelection(); }

        juce::uint32 addChain (const juce::String& name)
        {
            auto chain = dataModule->getProcessorManager().getChainManager().addChain (name, false, {}, false, nullptr);
            dispatchMessages();
            return chain->getUid();
        }

        VmProcessorBase* findProcessor (juce::uint32 uid)
        {
            for (auto& p : dataModule->getProcessorManager().getProcessors())
                if (p->getUid() == uid)
                    return p.get();

            return nullptr;
        }

        CueListManager& cues()           { return dataModule->getCueListManager(); }
        ControllerManager& controllers() { return dataModule->getControllerManager(); }
    };
}

//==============================================================================
TEST_F (AppBarSelectionSectionsTest, SelectedProcessorShowsTheSelectionAndItsRenames)
{
    auto& section = bar().getSelectedProcessorBar();
    auto& label = section.getLabel();
    const auto a = addChain ("Drums"), b = addChain ("Vocals");
    ASSERT_NE (findProcessor (a), nullptr);

    EXPECT_FALSE (label.isEnabled());
    EXPECT_EQ (label.getText(), "");
    EXPECT_EQ (label.getFont().getHeight(), 19.0f);

    selection().selectOnly (a);
    EXPECT_EQ (label.getText(), "Drums");
    EXPECT_TRUE (label.isEnabled());

    selection().selectOnly (b);
    EXPECT_EQ (label.getText(), "Vocals");

    // A rename elsewhere reaches the bar through the processor's listener, only for the shown one.
    findProcessor (a)->setName ("Kit", true);
    findProcessor (b)->setName ("Lead", true);
    EXPECT_EQ (label.getText(), "Lead");

    // Typing in the label renames the processor.
    label.setText ("Lead Vocal", juce::sendNotificationSync);
    EXPECT_EQ (findProcessor (b)->getName(), "Lead Vocal");
    EXPECT_EQ (label.getText(), "Lead Vocal");

    // Any deselection empties the bar, and it stops following the processor.
    section.processorDeselected ((int) a);
    EXPECT_EQ (label.getText(), "");
    EXPECT_FALSE (label.isEnabled());
    findProcessor (b)->setName ("Backing", true);
    EXPECT_EQ (label.getText(), "");
}

TEST_F (AppBarSelectionSectionsTest, SelectedProcessorIsRenamedByADoubleClickOnly)
{
    auto& section = bar().getSelectedProcessorBar();
    selection().selectOnly (addChain ("Drums"));
    section.setSize (224, 40);
    widgettest::Window window (section, section.getBounds());

    widgettest::click (section, { 50, 20 });
    EXPECT_FALSE (section.getLabel().isBeingEdited());

    widgettest::click (section, { 50, 20 }, juce::ModifierKeys::leftButtonModifier, {}, 2);
    EXPECT_TRUE (section.getLabel().isBeingEdited());
    section.getLabel().hideEditor (true);
}

// A name being typed belongs to the processor shown when typing began. A view set recalled meanwhile
// (by a cue, a remote or a controller) shows its own processor: the typing is dropped and no processor
// is renamed, also not by the focus-loss commit the label posts as it is disabled on the way. A rename
// of the processor typed for leaves the typing, and Return then gives it the typed name.
TEST_F (AppBarSelectionSectionsTest, SelectedProcessorTypingRenamesOnlyTheProcessorTypedFor)
{
    auto& section = bar().getSelectedProcessorBar();
    auto& label = section.getLabel();
    auto& windows = main->getPluginWindowManager();
    const auto a = addChain ("Drums"), b = addChain ("Vocals");
    section.setSize (224, 40);
    widgettest::Window window (section, section.getBounds());

    auto* otherSet = windows.addNewViewSet (false);
    ASSERT_NE (otherSet, nullptr);
    otherSet->setStoredSelection (b);
    const auto firstSet = windows.getCurrentViewSetIndex();
    const auto otherSetIndex = firstSet + 1;
    ASSERT_EQ (windows.getViewSet (otherSetIndex), otherSet);

    const auto startTyping = [&] (const juce::String& text)
    {
        widgettest::click (section, { 50, 20 }, juce::ModifierKeys::leftButtonModifier, {}, 2);
        ASSERT_TRUE (label.isBeingEdited());
        label.getCurrentTextEditor()->setText (text, true);
    };

    // To the other set, which shows B, and back to the first, which shows A again: each time the typing
    // for the processor shown before is dropped.
    struct Recall { const char* typed; int set; const char* shown; };
    selection().selectOnly (a);

    for (const auto& r : { Recall { "Kick", otherSetIndex, "Vocals" }, Recall { "Lead", firstSet, "Drums" } })
    {
        startTyping (r.typed);
        windows.recallViewSet (r.set);
        dispatchMessages();

        EXPECT_FALSE (label.isBeingEdited()) << r.typed;
        EXPECT_EQ (label.getText(), r.shown) << r.typed;
        EXPECT_EQ (findProcessor (a)->getName(), "Drums") << r.typed;
        EXPECT_EQ (findProcessor (b)->getName(), "Vocals") << r.typed << ": renamed with the text typed for another processor";
    }

    // A rename of the processor typed for keeps the typing; Return commits it to that processor.
    startTyping ("Kick");
    findProcessor (a)->setName ("Kit", true);
    dispatchMessages();
    ASSERT_TRUE (label.isBeingEdited());
    EXPECT_EQ (label.getCurrentTextEditor()->getText(), "Kick");
    label.getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    dispatchMessages();
    EXPECT_FALSE (label.isBeingEdited());
    EXPECT_EQ (findProcessor (a)->getName(), "Kick");
    EXPECT_EQ (findProcessor (b)->getName(), "Vocals");
    EXPECT_EQ (label.getText(), "Kick");
}

//==============================================================================
TEST_F (AppBarSelectionSectionsTest, CueBarShowsTheLastFiredAndTheNextCueByNameOrDefaultName)
{
    auto& cueBar = bar().getCueListBar();
    EXPECT_EQ (cueBar.getLastCueLabel().getText(), "");
    EXPECT_EQ (cueBar.getNextCueLabel().getText(), "");
    EXPECT_EQ (cueBar.getLastCueLabel().findColour (juce::Label::backgroundColourId), juce::Colour (0xff587b89));
    EXPECT_EQ (cueBar.getNextCueLabel().findColour (juce::Label::backgroundColourId), juce::Colour (0xff8aa76a));

    auto& list = *cues().addCueList();
    auto* first = addCue (list, "1");
    auto* second = addCue (list, "2");
    first->setCueName ("Opening");
    second->setDefaultName ("Recall Chorus");
    ASSERT_TRUE (second->getCueName().isEmpty());
    ASSERT_EQ (cues().getArmedList(), &list);

    list.setNextCue (first);
    dispatchMessages();
    EXPECT_EQ (cueBar.getNextCueLabel().getText(), "Opening");

    cues().fireNextCue();
    dispatchMessages();
    EXPECT_EQ (cueBar.getLastCueLabel().getText(), "Opening");
    EXPECT_EQ (cueBar.getNextCueLabel().getText(), second->getDefaultName());

    // Other change types leave both labels as they are.
    first->setCueName ("Renamed");
    for (const auto type : { 0, 1, 3, 4, 7, 8 })
        cueBar.cueListChanged (type, 0);

    EXPECT_EQ (cueBar.getLastCueLabel().getText(), "Opening");
    cueBar.cueListChanged (CueListListener::cueFired, 0);
    EXPECT_EQ (cueBar.getLastCueLabel().getText(), "Renamed");

    // The lists cleared with their project take both cues with them.
    cues().clear();
    dispatchMessages();
    EXPECT_EQ (cueBar.getLastCueLabel().getText(), "");
    EXPECT_EQ (cueBar.getNextCueLabel().getText(), "");
}

//==============================================================================
TEST_F (AppBarSelectionSectionsTest, ControllerBarShowsTheActiveMapAndQuickAssign)
{
    auto& section = bar().getControllerEditBar();
    EXPECT_EQ (section.getMapLabel().getText(), "") << "empty until the manager's first change message";

    controllers().toggleQuickAssign();
    dispatchMessages();
    EXPECT_TRUE (section.getQuickAssignButton().getToggleState());
    ASSERT_NE (controllers().getActiveMap(), nullptr);
    EXPECT_EQ (section.getMapLabel().getText(), controllers().getActiveMap()->getName());

    controllers().getActiveMap()->setName ("Live Map");
    controllers().toggleQuickAssign();
    dispatchMessages();
    EXPECT_FALSE (section.getQuickAssignButton().getToggleState());
    EXPECT_EQ (section.getMapLabel().getText(), "Live Map");

    // Without maps none is active.
    controllers().removeAllMapsAndControllers();
    controllers().sendChangeMessage();
    dispatchMessages();
    EXPECT_EQ (section.getMapLabel().getText(), "No Map Selected");

    controllers().clear();
    dispatchMessages();
    EXPECT_EQ (section.getMapLabel().getText(), "Default Controller Map");

    // The quick-assign button's "on" background.
    section.setSize (250, 40);
    controllers().toggleQuickAssign();
    dispatchMessages();
    const auto button = section.getQuickAssignButton().getBounds();
    EXPECT_EQ (widgettest::pixelAt (section, { button.getX() + 4, button.getBottom() - 4 }), juce::Colour (0xff99eb3f));
    controllers().toggleQuickAssign();
}

TEST_F (AppBarSelectionSectionsTest, ControllerBarClicksSwitchQuickAssignOrOpenTheMapList)
{
    auto& section = bar().getControllerEditBar();
    section.setSize (250, 40);
    widgettest::Window window (section, section.getBounds());

    const auto findCallOut = []
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                return box;

        return static_cast<juce::CallOutBox*> (nullptr);
    };

    const juce::Point<int> onLabel { 30, 28 }, onTitle { 30, 5 };

    // A right click switches quick assign on and opens nothing; with it on, a left click switches it off.
    widgettest::click (section, onLabel, juce::ModifierKeys::rightButtonModifier);
    dispatchMessages();
    EXPECT_TRUE (controllers().isQuickAssignMode());
    widgettest::click (section, onTitle);
    dispatchMessages();
    EXPECT_FALSE (controllers().isQuickAssignMode());
    EXPECT_EQ (findCallOut(), nullptr);

    // The quick-assign button switches it.
    widgettest::click (section, section.getQuickAssignButton().getBounds().getCentre());
    dispatchMessages();
    EXPECT_TRUE (controllers().isQuickAssignMode());
    controllers().toggleQuickAssign();
    dispatchMessages();

    // With it off a left click opens the list of controller maps.
    widgettest::click (section, onLabel);
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return findCallOut() != nullptr; }, 10000));
    EXPECT_FALSE (controllers().isQuickAssignMode());

    if (auto* box = findCallOut())
        box->dismiss();

    EXPECT_TRUE (dispatchMessagesUntil ([&] { return findCallOut() == nullptr; }, 10000));

    // The settings button runs the controllers command.
    widgettest::click (section, section.getSettingsButton().getBounds().getCentre());
    dispatchMessages();
    EXPECT_TRUE (globals.performed.contains (UiComponent::mapControllers));
    EXPECT_EQ (section.getSettingsButton().getTooltip(), "Edit hardware controllers");
}

//==============================================================================
TEST_F (AppBarSelectionSectionsTest, ViewModeButtonsSwitchTheCentreViewAndShowTheCurrentOne)
{
    // The program's look gives the buttons their grey.
    auto& selector = bar().getViewModeSelector();
    TarnwickLookAndFeel look;
    selector.setLookAndFeel (&look);
    selector.setSize (348, 40);
    widgettest::Window window (selector, selector.getBounds());

    const char* texts[] = { "Chains", "Cue List", "Audio Patch", "Wire" };
    const char* testIds[] = { "chain-mode-button", "cueListModeButton", "patch-grid-mode-button", "wireViewModeButton" };

    for (int i = 0; i < ViewModeSelectorComponent::numButtons; ++i)
    {
        EXPECT_EQ (selector.getButton (i).getButtonText(), texts[i]);
        EXPECT_EQ (selector.getButton (i).getProperties()["test-id"].toString(), testIds[i]);
    }

    for (const auto mode : { 4, 2, 3, 1 })
    {
        auto& button = selector.getButton (mode - 1);
        widgettest::click (selector, button.getBounds().getCentre());
        vadozurev::e2e::PointerGestures::hover (window, { 5.0f, 50.0f });   // off the buttons: no highlight
        dispatchMessages();
        EXPECT_EQ (main->getViewMode(), mode);

        for (int i = 0; i < ViewModeSelectorComponent::numButtons; ++i)
        {
            auto& b = selector.getButton (i);
            EXPECT_EQ (b.getToggleState(), i == mode - 1);
            const auto fill = widgettest::pixelAt (selector, b.getBounds().getTopLeft() + juce::Point<int> (3, 3));
            EXPECT_EQ (fill, juce::Colour (i == mode - 1 ? 0xff379bc0 : 0xff3c3c3c)) << texts[i] << " in mode " << mode;
        }
    }

    selector.setLookAndFeel (nullptr);

}
