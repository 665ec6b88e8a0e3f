/*
 * Drives a real TransportPanel against the project's GraphProcessor and checks both directions:
 * edits and button presses must reach the transport, and transport changes must show in the panel.
 * Those changes arrive through the message loop, so the tests poll with a time limit instead of
 * reading a label straight after a call. One fixture holds a panel for layout, editing, time and
 * tap tests. The other installs a command manager with a recording target before it builds its
 * panel, so that the command buttons have something to run and a state to follow.
 */
#include "PanelTestKit.h"
#include "../shell/WidgetWindow.h"

#include "app/ProjectFixture.h"
#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"
#include "ui/panels/TransportPanel.h"

using paneltest::findNamed;
using velmora::test::dispatchMessagesUntil;

namespace
{
    struct TransportPanelTest  : public velmora::test::ProjectFixture
    {
        GraphProcessor& transport()         { return dataModule->getAudioCore().getGraphProcessor(); }
        juce::Label& label (const char* name)
        {
            auto* l = findNamed<juce::Label> (panel, name);
            jassert (l != nullptr);
            return *l;
        }

        /** What a user's edit does once the editor closes. */
        void type (const char* labelName, const juce::String& text)
        {
            // The synchronous notification runs the label's listeners before setText returns, as
            // closing the editor would.
            label (labelName).setText (text, juce::sendNotificationSync);
        }

        // Runs the message loop until the label holds the text, and returns false if that has not
        // happened after five seconds.
        bool shows (const char* labelName, const juce::String& text)
        {
            return dispatchMessagesUntil ([&] { return label (labelName).getText() == text; }, 5000);
        }

        /** The mouse's left button going down (or up) on the button, through its window's peer. */
        static void mouseButton (juce::Button& button, bool down)
        {
            // The button has a peer only while its panel is in a window, so the caller must keep
            // one open. The position goes from screen to peer coordinates, and empty modifiers are
            // what make the event a release.
            auto* peer = button.getPeer();
            ASSERT_NE (peer, nullptr);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                    peer->globalToLocal (button.getScreenBounds().getCentre().toFloat()),
                                    down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::getCurrentTime().toMilliseconds());
        }

        // Built after the base fixture has made the data module and destroyed before it, so the
        // panel's reference stays valid throughout.
        TransportPanel panel { *dataModule };
    };

    // The transport's table of commands, as the main component answers for them.
    struct TransportCommands  : public juce::ApplicationCommandTarget
    {
        ApplicationCommandTarget* getNextCommandTarget() override  { return nullptr; }

        void getAllCommands (juce::Array<juce::CommandID>& ids) override
        {
            ids.addArray ({ UiComponent::startStopTransport, UiComponent::returnToZero, UiComponent::midiClockSyncOnOff });
        }

        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
        {
            if (id == UiComponent::startStopTransport)
                info.setInfo ("Start / Stop Transport", "Starts / Stops the host tempo sync", "Transport & Tempo", 0);
            else if (id == UiComponent::returnToZero)
                info.setInfo ("Return To Zero", "Resets the current time Position to zero", "Transport & Tempo", 0);
            else
                info.setInfo ("Midi Clock Sync On/Off", "Turns MIDI Clock sync on or off", "Transport & Tempo",
                              juce::ApplicationCommandInfo::isDisabled);

            // Has to follow setInfo, which overwrites all the flags, the ticked one included.
            info.setTicked (id == UiComponent::startStopTransport && playing);
        }

        // Only records the command and leaves playing alone, so the start/stop command stays
        // ticked after it has run. Returning true reports the command as handled.
        bool perform (const InvocationInfo& invocation) override
        {
            performed.add (invocation.commandID);
            return true;
        }

        bool playing = true;
        juce::Array<juce::CommandID> performed;
    };

    struct TransportCommandsTest  : public velmora::test::ProjectFixture
    {
        // The order matters: the commands are registered and the global manager is set before the
        // panel is built, so the panel can find both during its construction. Naming the first
        // target sends invocations to the recorder whatever has the keyboard focus.
        TransportCommandsTest()
        {
            manager.registerAllCommandsForTarget (&commands);
            manager.setFirstCommandTarget (&commands);
            commandManager = &manager;
            panel = std::make_unique<TransportPanel> (*dataModule);
        }

        ~TransportCommandsTest() override
        {
            // The panel goes first, while the global still points to a living manager; the global
            // is cleared before the manager member is destroyed.
            panel.reset();
            commandManager = nullptr;
        }

        juce::ApplicationCommandManager manager;
        TransportCommands commands;
        std::unique_ptr<TransportPanel> panel;
    };
}

TEST_F (TransportPanelTest, ANewPanelShowsTheStartValuesInItsLayout)
{
    EXPECT_EQ (panel.getWidth(), 222);
    EXPECT_EQ (panel.getHeight(), 120);
    EXPECT_TRUE (panel.isOpaque());

    struct Expected { const char* name; const char* text; juce::Rectangle<int> bounds; };

    // Bounds are relative to each label's parent, so moving a label into another container changes
    // the numbers expected here even if it looks the same on screen.
    for (auto& e : { Expected { "tempoLabel", "120.0", { 125, 67, 67, 32 } },
                     Expected { "upperTimeLabel", "4", { 190, 66, 20, 16 } },
                     Expected { "lowerTimeLabel", "4", { 190, 82, 20, 16 } },
                     Expected { "timeLabel", "00:00:00", { 8, 67, 111, 32 } },
                     Expected { "labelTempoLabel", "Tempo:", { 126, 60, 47, 16 } } })
    {
        EXPECT_EQ (label (e.name).getText(), e.text) << e.name;
        EXPECT_EQ (label (e.name).getBounds(), e.bounds) << e.name;
    }

    EXPECT_NE (findNamed<juce::Label> (panel, "timeCaption"), nullptr);
    EXPECT_EQ (findNamed<juce::Label> (panel, "timeCaption")->getText(), "Time:");

    auto* bar = findNamed (panel, "upperBar");
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (3, 3, 216, 49));

    // This is the order of the bar's child list, not of the buttons' x positions, so adding them
    // in another order fails the test even with the same layout.
    juce::StringArray order;

    for (auto* button : bar->getChildren())
        order.add (button->getName());

    EXPECT_EQ (order, juce::StringArray ({ "returnToZeroButton", "playButton", "tapTempoButton", "midiSyncButton" }));
    EXPECT_EQ (findNamed<juce::Button> (panel, "tapTempoButton")->getTooltip(), "Tap the beat to set the project tempo");

    // The dark background with the lighter strip behind the time and tempo.
    const auto image = paneltest::snapshot (panel);
    EXPECT_EQ (image.getPixelAt (1, 110), juce::Colour (0xff3b3b3b));
    EXPECT_EQ (image.getPixelAt (4, 62), juce::Colour (0xff515151));
    // These two samples bracket the strip's right edge: x 217 still belongs to it, while x 219 is
    // background again in the 222 pixel wide panel.
    EXPECT_EQ (image.getPixelAt (217, 102), juce::Colour (0xff515151));
    EXPECT_EQ (image.getPixelAt (219, 102), juce::Colour (0xff3b3b3b));
}

TEST_F (TransportPanelTest, EditsGoToTheTransportWhichIgnoresValuesBelowOne)
{
    struct Case { const char* label; const char* typed; const char* shown; double tempo; int numerator, denominator; };

    // The rows build on each other, each expecting what the earlier ones left behind. After 98.5
    // is accepted, "0" and "fast" leave the tempo at 98.5, then "120 bpm" sets 120 and comes back
    // as "120.0". The numerator 7 survives "-3" and is still expected in the denominator rows, so
    // rows cannot be reordered freely.
    const Case cases[] =
    {
        { "tempoLabel",     "98.5",    "98.5",  98.5,  4, 4 },
        { "tempoLabel",     "0",       "98.5",  98.5,  4, 4 },
        { "tempoLabel",     "fast",    "98.5",  98.5,  4, 4 },
        { "tempoLabel",     "120 bpm", "120.0", 120.0, 4, 4 },
        { "upperTimeLabel", "7",       "7",     120.0, 7, 4 },
        { "upperTimeLabel", "-3",      "7",     120.0, 7, 4 },
        { "lowerTimeLabel", "8",       "8",     120.0, 7, 8 },
        { "lowerTimeLabel", "0",       "8",     120.0, 7, 8 },
    };

    for (auto& c : cases)
    {
        type (c.label, c.typed);
        // For a refused value the label holds the typed text first, so finding the old text again
        // proves that the panel put it back.
        EXPECT_TRUE (shows (c.label, c.shown)) << c.label << " " << c.typed << " shows " << label (c.label).getText();
        EXPECT_DOUBLE_EQ (transport().tempoBpm.load(), c.tempo) << c.typed;
        EXPECT_EQ (transport().timeSigNumerator.load(), c.numerator) << c.typed;
        EXPECT_EQ (transport().timeSigDenominator.load(), c.denominator) << c.typed;
    }

    // Only by double click, and leaving the editor keeps the edit.
    auto& tempo = label ("tempoLabel");
    EXPECT_FALSE (tempo.isEditableOnSingleClick());
    EXPECT_TRUE (tempo.isEditableOnDoubleClick());
    EXPECT_FALSE (tempo.doesLossOfFocusDiscardChanges());
    EXPECT_FALSE (label ("timeLabel").isEditable());
}

TEST_F (TransportPanelTest, TheTimeShowsHoursMinutesAndSeconds)
{
    struct Case { double seconds; const char* text; };

    // Fractions are cut off, not rounded: 59.9 stays at 59 seconds. 3725.4 is 3600 + 2 * 60 + 5.4,
    // giving 01:02:05, and hours grow past two digits instead of wrapping.
    for (auto c : { Case { 0.0, "00:00:00" }, Case { 59.9, "00:00:59" }, Case { 3600.0, "01:00:00" },
                    Case { 3725.4, "01:02:05" }, Case { 360000.0, "100:00:00" } })
        EXPECT_EQ (TransportPanel::formatTime (c.seconds), c.text) << c.seconds;

    // The label follows the transport's position at its change messages.
    transport().samplePosition = (juce::int64) (transport().sampleRate.load() * 3725.4);
    transport().rewind();
    ASSERT_TRUE (shows ("timeLabel", "00:00:00"));

    transport().stop();
    transport().samplePosition = (juce::int64) (transport().sampleRate.load() * 3725.4);
    // Storing the position notifies nobody; the change message does. It is dispatched inside
    // shows(), when the new position is already in place, so time and tempo both appear. The 0.4
    // second left over keeps the cast to whole samples from dropping the result to 01:02:04.
    transport().setTempo (130.0);
    EXPECT_TRUE (shows ("timeLabel", "01:02:05"));
    EXPECT_TRUE (shows ("tempoLabel", "130.0"));
}

TEST_F (TransportPanelTest, PlayingStartsTheOneSecondRefreshAndStoppingEndsIt)
{
    auto* play = findNamed<juce::Button> (panel, "playButton");
    transport().play();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return panel.isRefreshingTime(); }, 5000));
    EXPECT_TRUE (play->getToggleState());

    // With no device the position stands still; the refresh shows where it is put.
    transport().samplePosition = (juce::int64) (transport().sampleRate.load() * 61.0);
    // No transport call goes with the stored position, so only the periodic refresh can bring it
    // to the label. The five second limit leaves room for several refreshes.
    EXPECT_TRUE (shows ("timeLabel", "00:01:01"));

    transport().stop();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! panel.isRefreshingTime(); }, 5000));
    EXPECT_FALSE (play->getToggleState());
    EXPECT_EQ (label ("timeLabel").getText(), "00:01:01") << "the last time stays";
}

TEST_F (TransportPanelTest, TheTapButtonTapsOnPressAndLightsWhileTheRunLasts)
{
    auto* tap = findNamed<juce::Button> (panel, "tapTempoButton");
    // Gives the panel the peer that mouseButton needs, and must live until the last release.
    widgettest::Window window (panel, panel.getBounds());

    // Pressed, not yet released: the tap has happened.
    mouseButton (*tap, true);
    // Read without dispatching messages, so the tap must have been taken within the press itself.
    // The light follows later, through the message loop.
    EXPECT_TRUE (transport().isTapping());
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return tap->getToggleState(); }, 5000)) << "lit from the change message";
    mouseButton (*tap, false);
}

// Every press measures its interval: two quick presses set the tempo of that interval, however fast,
// and the second restarts the run.
TEST_F (TransportPanelTest, TwoQuickPressesOfTheTapButtonSetTheTempoOfTheirInterval)
{
    auto* tap = findNamed<juce::Button> (panel, "tapTempoButton");
    widgettest::Window window (panel, panel.getBounds());
    auto press = [tap] { mouseButton (*tap, true); mouseButton (*tap, false); };

    // The clock is read before the first press and after the second, so the span is at least as
    // long as the interval the transport measured. The measured tempo can then only be equal to or
    // above 60000 / spanMs: a span of 40 ms requires at least 1500 BPM.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    press();
    press();
    const auto spanMs = juce::Time::getMillisecondCounterHiRes() - start;

    // At 50 ms the bound would be exactly 1200 BPM, so a slower run could not show that faster
    // tempos are accepted and is skipped instead.
    if (spanMs >= 50.0)
        GTEST_SKIP() << "the presses were " << spanMs << " ms apart on this busy machine";

    const auto bpm = transport().tempoBpm.load();
    EXPECT_GE (bpm, 60000.0 / spanMs) << "the interval's own tempo, more than 1200 BPM";
    // The lower bound alone would also accept infinity, which is what dividing by an interval of
    // zero would give.
    EXPECT_TRUE (std::isfinite (bpm));
    EXPECT_TRUE (transport().isTapping());
    EXPECT_TRUE (transport().isTimerRunning()) << "the second tap restarted the run";
}

TEST_F (TransportCommandsTest, TheCommandButtonsRunTheirCommandsAndFollowTheirState)
{
    auto* play = findNamed<juce::Button> (*panel, "playButton");
    auto* rewind = findNamed<juce::Button> (*panel, "returnToZeroButton");
    auto* sync = findNamed<juce::Button> (*panel, "midiSyncButton");
    // Lets updates queued while the panel was being built take effect before the button states are
    // read.
    velmora::test::dispatchMessages();

    EXPECT_EQ (play->getTooltip(), "Starts / Stops the host tempo sync");
    EXPECT_TRUE (play->getToggleState()) << "ticked";
    EXPECT_TRUE (rewind->isEnabled());
    EXPECT_FALSE (sync->isEnabled()) << "a disabled command disables its button";

    // triggerClick only posts the click, so nothing has been performed until the loop below
    // dispatches messages. The recorded order then has to match the order of the clicks.
    play->triggerClick();
    rewind->triggerClick();
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return commands.performed.size() == 2; }, 5000));
    EXPECT_EQ (commands.performed, juce::Array<juce::CommandID> (UiComponent::startStopTransport, UiComponent::returnToZero));
}
