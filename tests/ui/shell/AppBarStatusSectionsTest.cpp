/*
 * Checks the app bar's status sections by changing the model underneath and reading back what the
 * section shows. The project, tempo and global-snapshot tests drive the whole main component
 * through AppBarFixture, whose command target records button clicks instead of acting on the
 * model. The redundancy tests need no main component and pair one status component with a module
 * of their own. Where a section learns of a change through the message queue, the test dispatches
 * messages before it looks; the label test for global snapshots dispatches none, so there the
 * section has to follow within the call itself.
 */
#include "AppBarFixture.h"

#include "app/Project.h"
#include "engine/AudioCore.h"
#include "processors/GlobalSnapshot.h"
#include "redundancy/RedundancyModule.h"
#include "ui/options/RedundancyOptionsWindow.h"

using namespace velmora::test;

namespace
{
    struct AppBarStatusSectionsTest  : public AppBarFixture
    {
        GraphProcessor& transport()         { return dataModule->getAudioCore().getGraphProcessor(); }
        GlobalSnapshotList& snapshots()     { return *dataModule->getGlobalSnapshotList(); }
        const juce::Label& projectLabel()   { return bar().getProjectStatusBar().getLabel(); }

        GlobalSnapshot* addSnapshot (juce::String name)   { return snapshots().addNewSnapshot (name); }
    };
}

//==============================================================================
TEST_F (AppBarStatusSectionsTest, ProjectShowsTheFileNameWithoutItsLastExtensionThroughSaveRenameLoadAndClose)
{
    EXPECT_EQ (projectLabel().getText(), "No Project");

    // The dot inside the name matters: dropping everything after the first dot would leave "My",
    // while dropping one extension keeps "My.Show".
    save ("My.Show");
    dispatchMessages();
    EXPECT_EQ (projectLabel().getText(), "My.Show");

    ASSERT_TRUE (projects().renameProjectTo ("Renamed"));
    dispatchMessages();
    EXPECT_EQ (projectLabel().getText(), "Renamed");

    ASSERT_TRUE (closeProject (false));
    dispatchMessages();
    EXPECT_EQ (projectLabel().getText(), "No Project");

    // Opening by the new name also shows that the rename reached the file on disk, not just the
    // label.
    ASSERT_TRUE (openProject (projectFile ("Renamed"), false));
    dispatchMessages();
    EXPECT_EQ (projectLabel().getText(), "Renamed");

    // A project whose file is gone from the disk shows as none.
    ASSERT_TRUE (projectFile ("Renamed").deleteFile());
    // A newly built bar is used because it works out its text on construction, with the project
    // still open and its file already gone.
    ProjectStatusBar afterDeletion (projects());
    EXPECT_EQ (afterDeletion.getLabel().getText(), "No Project");
}

//==============================================================================
TEST_F (AppBarStatusSectionsTest, TempoShowsOneDecimalAndTakesTheLeadingNumberOfATypedText)
{
    auto& tempo = bar().getTempoBar();
    EXPECT_EQ (tempo.getLabel().getText(), "") << "empty until the transport's first change message";
    EXPECT_FALSE (tempo.getTapButton().isTimerRunning());

    transport().setTempo (120.0);
    dispatchMessages();
    EXPECT_EQ (tempo.getLabel().getText(), "120.0");
    // One beat at 120 BPM lasts 500 ms, and the button blinks every half beat, hence 250.
    EXPECT_EQ (tempo.getTapButton().getTimerInterval(), 250);

    struct Case { const char* typed; double tempoAfter; };

    // The order of the rows counts, since each rejected text must leave the tempo set by the row
    // before it. "140abc" moves the transport from 120 to 140, so the 140 expected after "0",
    // "-80" and "abc" can only be the kept value. 97.25 has an exact single-precision form, so it
    // survives the parsing unchanged and can be compared as a double.
    for (const auto& c : { Case { "140abc", 140.0 }, Case { "0", 140.0 }, Case { "-80", 140.0 }, Case { "abc", 140.0 },
                           Case { "90", 90.0 }, Case { "97.25", 97.25 } })
    {
        // The synchronous notification makes the label's listeners run inside setText, as they do
        // when typed text is committed.
        tempo.getLabel().setText (c.typed, juce::sendNotificationSync);
        dispatchMessages();
        EXPECT_DOUBLE_EQ (transport().tempoBpm.load(), c.tempoAfter) << c.typed;
        EXPECT_EQ (tempo.getLabel().getText(), juce::String (c.tempoAfter, 1)) << "the label shows the transport's tempo again";
    }

    EXPECT_EQ (tempo.getTapButton().getTimerInterval(), TempoBarComponent::getBlinkIntervalMs (97.25));
}

TEST (TempoBarComponentTest, BlinksEveryHalfBeatInWholeMilliseconds)
{
    // Half a beat is 30000 / bpm milliseconds. 90 BPM gives 333.3, cut to 333, and 1000000 BPM
    // gives 0.03, which is raised to 1 so that the interval never becomes zero.
    for (const auto& [bpm, interval] : { std::pair { 120.0, 250 }, { 60.0, 500 }, { 90.0, 333 }, { 1000000.0, 1 } })
        EXPECT_EQ (TempoBarComponent::getBlinkIntervalMs (bpm), interval) << bpm;

    EXPECT_EQ (TempoBarComponent::parseTempo ("140abc"), 140.0);
    EXPECT_EQ (TempoBarComponent::parseTempo ("abc"), 0.0);
    // 120.1 has no exact binary form, so the float widened to double differs from the double
    // literal; comparing with plain 120.1 would fail.
    EXPECT_EQ (TempoBarComponent::parseTempo ("120.1"), (double) 120.1f) << "single precision";
}

TEST_F (AppBarStatusSectionsTest, TempoIsEditedOnASingleClickAndTheTapButtonRunsItsCommand)
{
    auto& tempo = bar().getTempoBar();
    tempo.setSize (120, 40);
    widgettest::Window window (tempo, tempo.getBounds());

    widgettest::click (tempo, tempo.getLabel().getBounds().getCentre());
    EXPECT_TRUE (tempo.getLabel().isBeingEdited());
    // Passing true discards the editor's content, so closing it commits no tempo.
    tempo.getLabel().hideEditor (true);

    widgettest::click (tempo, tempo.getTapButton().getBounds().getCentre());
    dispatchMessages();
    EXPECT_TRUE (globals.performed.contains (UiComponent::tempoTap));
}

//==============================================================================
TEST_F (AppBarStatusSectionsTest, GlobalSnapshotLabelFollowsAddsRecallsRenamesAndRemovals)
{
    auto& section = bar().getGlobalSnapshotBar();
    const auto& label = section.getLabel();

    auto* a = addSnapshot ("Verse");
    EXPECT_EQ (label.getText(), "Verse") << "an added snapshot shows although it was not recalled";
    // An id of 0 stands for no active snapshot. The label and the active id are separate: adding
    // changes the label alone, a recall sets both.
    EXPECT_EQ (section.getActiveId(), 0u);

    auto* b = addSnapshot ("Chorus");
    snapshots().recallSnapshot (a);
    EXPECT_EQ (label.getText(), "Verse");
    EXPECT_EQ (section.getActiveId(), a->getId());

    juce::String newName ("Bridge");
    snapshots().renameSnapshot (b, newName);
    EXPECT_EQ (label.getText(), "Verse") << "renaming another snapshot leaves the label";
    newName = "Intro";
    snapshots().renameSnapshot (a, newName);
    EXPECT_EQ (label.getText(), "Intro");

    // Removing a snapshot that is not active leaves the label; removing the active one, just
    // below, empties it.
    snapshots().removeSnapshot (b);
    EXPECT_EQ (label.getText(), "Intro");
    snapshots().removeSnapshot (a);
    EXPECT_EQ (label.getText(), "");

    auto* c = addSnapshot ("Outro");
    snapshots().recallSnapshot (c);
    EXPECT_EQ (label.getText(), "Outro");

    snapshots().clear();
    EXPECT_EQ (label.getText(), "");
    EXPECT_EQ (section.getActiveId(), 0u);
}

// A project saved with a snapshot active names it in the file, but a reopened project has no active
// snapshot: the section stays empty, and the next snapshot is the first.
TEST_F (AppBarStatusSectionsTest, GlobalSnapshotActiveAtTheSaveIsNotActiveAfterTheProjectIsReopened)
{
    auto& section = bar().getGlobalSnapshotBar();
    const auto& label = section.getLabel();

    // Three snapshots with the middle one active tell the two outcomes apart at the end: had
    // "Scene 2" come back as active, recallNext would go on to "Scene 3" rather than "Scene 1".
    addSnapshot ("Scene 1");
    auto* second = addSnapshot ("Scene 2");
    addSnapshot ("Scene 3");
    snapshots().recallSnapshot (second);
    const auto secondId = (juce::int64) second->getId();
    save ("Scenes");

    const auto saved = readTree (projectFile ("Scenes")).getChildWithName ("GlobalSnapshots");
    EXPECT_EQ ((juce::int64) saved["ActiveSnapshot"], secondId) << "the file names the active snapshot";

    ASSERT_TRUE (closeProject (false));
    dispatchMessages();
    EXPECT_EQ (label.getText(), "");

    ASSERT_TRUE (openProject (projectFile ("Scenes"), false));
    ASSERT_TRUE (deliverPendingMessages());

    EXPECT_EQ (snapshots().getNumSnapshots(), 3);
    EXPECT_EQ (snapshots().getActiveSnapshot(), nullptr);
    EXPECT_EQ (label.getText(), "");
    // Leaving the saved active snapshot unrestored must not mark the freshly opened project as
    // changed.
    EXPECT_FALSE (project().changed);

    // With none active, the next snapshot is the first.
    snapshots().recallNext();
    EXPECT_EQ (label.getText(), "Scene 1");
}

TEST_F (AppBarStatusSectionsTest, GlobalSnapshotRecallsAndUpdatesFlashBlueForThirtyTicks)
{
    auto& section = bar().getGlobalSnapshotBar();
    section.setSize (240, 40);
    // This point lies left of both buttons, which start at x = 192 at this width, so it samples
    // the section's own background.
    const juce::Point<int> body { 60, 30 };
    const auto before = widgettest::pixelAt (section, body);

    // The order is fixed: the update needs an active snapshot, and the recall in the first step
    // provides it. Both lambdas are wrapped in std::function because the list needs a single
    // element type.
    for (const auto& act : { std::function<void()> ([this] { snapshots().recallSnapshot (addSnapshot ("One")); }),
                             std::function<void()> ([this] { snapshots().updateActiveSnapshot(); }) })
    {
        act();
        ASSERT_TRUE (section.getFlasher().isTimerRunning());
        EXPECT_EQ (section.getFlasher().getTimerInterval(), 50);

        // Taken before any message is dispatched, so the timer has not ticked yet and the flash is
        // still at its start.
        const auto flashing = widgettest::pixelAt (section, body);
        EXPECT_GT (flashing.getBlue(), before.getBlue() + 80) << flashing.toString();
        EXPECT_GT (flashing.getBlue(), flashing.getRed() + 60);

        EXPECT_TRUE (dispatchMessagesUntil ([&] { return ! section.getFlasher().isTimerRunning(); }, 10000));
        // An exact match with the first sample also gives the second step the same starting
        // colour.
        EXPECT_EQ (widgettest::pixelAt (section, body), before) << "faded out";
    }
}

TEST_F (AppBarStatusSectionsTest, GlobalSnapshotButtonsRunTheirCommandsAndOnlyTheyTakeClicks)
{
    auto& section = bar().getGlobalSnapshotBar();
    EXPECT_EQ (section.getUpdateButton().getName(), "UpdateButton");
    EXPECT_EQ (section.getMakeButton().getName(), "MakeButton");

    section.setSize (240, 40);
    // The buttons sit side by side at the right edge: make covers x 216 to 240, update 192 to 216.
    EXPECT_EQ (section.getMakeButton().getBounds(), juce::Rectangle<int> (240 - 24, 15, 24, 24));
    EXPECT_EQ (section.getUpdateButton().getBounds(), juce::Rectangle<int> (240 - 48, 15, 24, 24));

    widgettest::Window window (section, section.getBounds());
    widgettest::click (section, section.getUpdateButton().getBounds().getCentre());
    widgettest::click (section, section.getMakeButton().getBounds().getCentre());
    widgettest::click (section, { 40, 5 });
    dispatchMessages();

    // Comparing the whole array checks the order of the two commands and that the third click, off
    // both buttons, added nothing.
    EXPECT_EQ (globals.performed, juce::Array<juce::CommandID> ({ UiComponent::updateActiveGlobalSnapshot,
                                                                  UiComponent::addNewGlobalSnapshot }));
}

//==============================================================================
namespace
{
    /** A redundancy module of its own on loopback, so that the test's roles open no public sockets. */
    struct RedundancyStatusTest  : public ::testing::Test
    {
        // Both the bind and the broadcast address are loopback, so what the module sends stays on
        // this machine. Binding to port 0 lets the system pick a free port instead of claiming a
        // fixed one.
        static RedundancyModule::Network loopback()
        {
            RedundancyModule::Network network;
            network.bindAddress = "127.0.0.1";
            network.broadcastAddresses = { "127.0.0.1" };
            network.discoveryPort = network.peerDiscoveryPort = 0;
            network.mirroringPort = 0;
            return network;
        }

        // Stands in for the session the module would mirror: it is never loading, hands out
        // invalid trees and ignores incoming messages.
        struct NoProject  : public SessionSyncer::Model
        {
            bool isLoadingProject() override                                { return false; }
            juce::ValueTree writeProject() override                         { return {}; }
            juce::ValueTree readTransport() override                        { return {}; }
            void applyMessage (const MirroringEnvelope::Message&) override  {}
        };

        // Declared before the status component, which is built on it; members are destroyed in
        // reverse order, so the component goes first.
        RedundancyModule module { std::make_unique<NoProject>(), loopback(), "SELF", "self-host" };
        RedundancyStatusComponent status { module };
    };
}

TEST_F (RedundancyStatusTest, ShowsTheShortStateInItsColourWithTheLongTextAsTooltip)
{
    EXPECT_FALSE (status.isVisible());

    struct Case { int role; const char* backupId; const char* text; juce::uint32 colour; };

    // The two primary rows differ only in the backup id, so the change of colour comes from a
    // partner being named and not from the role. All rows run on the same module, which is why
    // each sets id, name and role afresh.
    for (const auto& c : { Case { RedundancyModule::standalone, "", "Standalone", 0xffb2b2b2 },
                           Case { RedundancyModule::primary, "", "Primary", 0xffb2b2b2 },
                           Case { RedundancyModule::primary, "PARTNER", "Primary", 0xffff097a },
                           Case { RedundancyModule::backup, "PARTNER", "Idle Backup", 0xffb2b2b2 } })
    {
        module.setBackupId (c.backupId);
        module.setBackupDeviceName (juce::String (c.backupId).toLowerCase());
        module.setRole (c.role);
        module.setEnabled (true);
        dispatchMessages();

        EXPECT_TRUE (status.isVisible());
        EXPECT_EQ (status.getLabel().getText(), c.text);
        EXPECT_EQ (status.getLabel().findColour (juce::Label::textColourId), juce::Colour (c.colour)) << c.text << " " << c.backupId;
        EXPECT_EQ (status.getSection().getTooltip(), module.getStatusText (true));
    }

    module.setEnabled (false);
    dispatchMessages();
    EXPECT_FALSE (status.isVisible());
}

TEST_F (RedundancyStatusTest, AClickAnywhereOnTheSectionOpensTheRedundancyOptions)
{
    module.setEnabled (true);
    dispatchMessages();
    status.setSize (120, 40);
    widgettest::Window window (status, status.getBounds());

    // Finds the dialog by its window title. The cast on the final nullptr gives both return
    // statements the same type, which the lambda's deduced return type requires.
    const auto findOptions = []
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* w = juce::TopLevelWindow::getTopLevelWindow (i); w->getName() == "Redundancy Options")
                return w;

        return static_cast<juce::TopLevelWindow*> (nullptr);
    };

    // On the label, which lets the click through, with the right button.
    widgettest::click (status, status.getLabel().getBounds().getCentre(), juce::ModifierKeys::rightButtonModifier);
    // The dialog may open some time after the click, so the test waits up to ten seconds, and
    // stops here if none appears.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return findOptions() != nullptr; }, 10000));
    auto* dialog = dynamic_cast<juce::DialogWindow*> (findOptions());
    ASSERT_NE (dialog, nullptr);
    EXPECT_NE (dynamic_cast<RedundancyOptionsWindow*> (dialog->getContentComponent()), nullptr) << "an empty dialog opened";
    // Closes the dialog before the fixture's module is destroyed, and keeps it from being found by
    // a later search for the same title.
    delete dialog;
}
