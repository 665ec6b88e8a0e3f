/*
 * Tests the header window that sits above a plug-in's own window, and the bar of labels, buttons
 * and meters inside it. A test adds plug-ins through the fixture, shows them in the current view
 * set and finds the bar's parts by component name. It then acts on them with hand-made mouse
 * events, triggered clicks or clicks through the X server, and checks the plug-in, the selection
 * or the view set as well as what the bar shows. Triggered clicks arrive through the message
 * queue, so messages have to be dispatched before their results are read.
 */
#include "PluginWindowFixture.h"

#include "app/ListRowTexts.h"
#include "ui/look/LookTestHelpers.h"
#include "ui/shell/NamedParts.h"
#include "ui/shell/WidgetWindow.h"

using namespace viewsettest;

namespace
{
    struct PluginHeaderWindowTest  : public PluginWindowFixture
    {
        /** Shows the plug-in in the current set and gives its header window. */
        PluginHeaderWindow& open (const std::shared_ptr<PluginContainer>& plugin)
        {
            // The window is made by this call, so the item is looked up only afterwards. The item
            // owns up the window it hands out: once the plug-in is hidden the item has none, and
            // the returned reference must not be used any more.
            windows().showPluginWindow (plugin->getUid());
            auto* item = current().findItem (plugin->getUid());
            jassert (item != nullptr && item->hasWindow());
            return *item->getWindow();
        }

        // Looks at direct children only and gives the first with the name. Without a match it
        // records a non-fatal failure and returns the parent, so the caller still gets a valid
        // reference and the test runs on.
        static juce::Component& child (juce::Component& parent, const juce::String& name)
        {
            for (auto* c : parent.getChildren())
                if (c->getName() == name)
                    return *c;

            ADD_FAILURE() << "no child " << name;
            return parent;
        }

        // The cast is to a reference, so a part of that name which is no button throws
        // std::bad_cast instead of giving null.
        static juce::Button& button (PluginHeaderWindow& header, const juce::String& name)
        {
            return dynamic_cast<juce::Button&> (child (header.getHeaderComponent(), name));
        }

        // Press position and press time equal the event's own, with a click count of 1 and no drag
        // flag, so handlers see a single click that has not moved.
        static juce::MouseEvent mouseEvent (juce::Component& eventComponent, juce::ModifierKeys mods)
        {
            const auto now = juce::Time::getCurrentTime();
            const juce::Point<float> at (5.0f, 5.0f);
            return { juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                     &eventComponent, &eventComponent, now, at, now, 1, false };
        }

        /** A press and release of the left button on the component. */
        static void click (juce::Component& target)
        {
            // The handlers are called directly: hit testing, the message loop and JUCE's mouse
            // listeners take no part. One event serves for both calls, so the release still names
            // the left button, as JUCE's own mouseUp events do.
            const auto e = mouseEvent (target, juce::ModifierKeys::leftButtonModifier);
            target.mouseDown (e);
            target.mouseUp (e);
        }

        // Sizes the content, not the window: the plug-in window takes its size from its content,
        // and the bar follows from there.
        static void resizeEditor (PluginHeaderWindow& header, int width, int height)
        {
            header.getPluginWindow()->getContentComponent()->setSize (width, height);
        }

        // The pixel at (0, 0) lies on the window's border, which shows whether the plug-in is
        // selected. The snapshot paints at once, so no repaint has to be waited for.
        static juce::Colour frameColour (PluginHeaderWindow& header)
        {
            return header.createComponentSnapshot ({ 0, 0, 2, 2 }).getPixelAt (0, 0);
        }
    };
}

//==============================================================================
TEST_F (PluginHeaderWindowTest, TheBarSizeFollowsThePluginWindowAndTheMinimalView)
{
    auto plugin = addPlugin ("Alpha");
    auto& header = open (plugin);
    auto& bar = header.getHeaderComponent();

    EXPECT_EQ (button (header, "powerButton").getComponentID(), "plugin-window-powerbutton");
    EXPECT_EQ (button (header, "powerButton").getProperties()["test-id"].toString(), "plugin-window-powerbutton");

    // The meters show the plug-in's own levels, one bar per channel of each side.
    EXPECT_EQ (bar.getInputMeter().getSource(), plugin.get());
    EXPECT_EQ (bar.getOutputMeter().getSource(), plugin.get());
    EXPECT_EQ (bar.getInputMeter().getNumChannels(), plugin->getTotalNumInputChannels());
    EXPECT_EQ (bar.getOutputMeter().getNumChannels(), plugin->getTotalNumOutputChannels());

    // Rows run in order on one header, so each starts from the size and view the row before left.
    struct Case { int editorWidth; bool minimal; int barHeight; bool twoRows; };

    // The switch to two rows lies between 349 and 350 pixels: below it the bar is 66 high, from
    // 350 on it is 33. The minimal view is 16 high on both sides of that limit and never has two
    // rows. The width of 10 reaches the bar's smallest width.
    const Case cases[] =
    {
        { 349, false, 66, true },
        { 350, false, 33, false },
        { 800, false, 33, false },
        { 349, true,  16, false },
        { 350, true,  16, false },
        { 10,  false, 66, true },
    };

    for (const auto& c : cases)
    {
        // The listeners are told by hand, and only when the flag really changes: on at the fourth
        // row and off again at the last. This comes before the resize, so the new width is laid
        // out with the view already switched.
        if (plugin->useMinimalView != c.minimal)
        {
            plugin->useMinimalView = c.minimal;
            plugin->callListeners ([&plugin] (vmProcessorListener& l) { l.processorChanged (plugin.get()); });
        }

        resizeEditor (header, c.editorWidth, 200);

        const auto what = juce::String (c.editorWidth) + (c.minimal ? " minimal" : "");
        EXPECT_EQ (header.getPluginWindow()->getWidth(), c.editorWidth) << what << ": the window takes the editor's size";
        EXPECT_EQ (bar.getBarHeight(), c.barHeight) << what;
        EXPECT_EQ (bar.getHeight(), c.barHeight) << what;
        EXPECT_EQ (bar.usesTwoRows(), c.twoRows) << what;
        // The bar is one pixel wider than the editor but at least 30: 349 gives 350, while 10
        // would give 11 and so gives 30.
        EXPECT_EQ (bar.getWidth(), juce::jmax (30, c.editorWidth + 1)) << what;
        // One pixel of border above and one below, so a bar of 66 makes a window of 68.
        EXPECT_EQ (header.getHeight(), c.barHeight + 2) << what << ": the window's 1-pixel border";

        // The minimal view hides the power and isolate buttons and the input meter. Close and
        // options stay, and options halves its height to fit the 16-pixel bar.
        EXPECT_EQ (button (header, "powerButton").isVisible(), ! c.minimal) << what;
        EXPECT_EQ (button (header, "isoButton").isVisible(), ! c.minimal) << what;
        EXPECT_EQ (bar.getInputMeter().isVisible(), ! c.minimal) << what;
        EXPECT_TRUE (button (header, "closeButton").isVisible()) << what;
        EXPECT_EQ (button (header, "optionsButton").getHeight(), c.minimal ? 15 : 30) << what;
    }
}

TEST_F (PluginHeaderWindowTest, ThePluginWindowFollowsTheHeaderBelowTheBar)
{
    auto& header = open (addPlugin ("Alpha"));
    auto& bar = header.getHeaderComponent();

    // One width for each layout: 600 gives the 33-pixel bar and puts the plug-in window at y = 170
    // + 33 + 2 = 205, 300 gives the 66-pixel bar and y = 238.
    for (const auto editorWidth : { 600, 300 })
    {
        resizeEditor (header, editorWidth, 250);
        // Moving the header and then sending it a mouseUp stands for the end of a drag; the
        // plug-in window's place is checked only after both.
        header.setTopLeftPosition (210, 170);
        header.mouseUp (mouseEvent (header, {}));

        EXPECT_EQ (header.getPluginWindow()->getPosition(), juce::Point<int> (210, 170 + bar.getBarHeight() + 2))
            << "editor " << editorWidth;
    }
}

TEST_F (PluginHeaderWindowTest, WithoutPluginWindowTheBarIs400x100)
{
    // With a null plug-in window there is no editor width to follow, so the bar has a fixed size
    // and one row. The bar is declared after the plug-in and is therefore destroyed before the
    // test lets go of it.
    auto plugin = addPlugin ("Alpha");
    PluginHeaderComponent bar (nullptr, plugin, windows());

    EXPECT_EQ (bar.getLocalBounds(), juce::Rectangle<int> (400, 100));
    EXPECT_FALSE (bar.usesTwoRows());
}

//==============================================================================
TEST_F (PluginHeaderWindowTest, AClickSelectsThePluginAloneAndHighlightsItsHeader)
{
    auto a = addPlugin ("Alpha");
    auto b = addPlugin ("Beta");
    auto& headerA = open (a);
    auto& headerB = open (b);
    // Handles what opening two windows has queued, so that the colours below are read from a
    // settled state.
    velmora::test::dispatchMessages();

    // The unselected frame is the header's base grey made slightly darker; the selected one is a
    // plain blue.
    const juce::Colour unselected (juce::Colour (0xff3b3b3b).darker (0.05f));
    EXPECT_EQ (frameColour (headerA), unselected);

    click (headerA);
    velmora::test::dispatchMessages();
    // Both checks are needed: the count shows that nothing else is selected, the uid that it is
    // the clicked plug-in.
    EXPECT_EQ (windows().getSelection().getNumSelected(), 1);
    EXPECT_TRUE (windows().getSelection().isSelected (a->getUid()));
    EXPECT_EQ (frameColour (headerA), juce::Colour (0xff29aae1));
    // The snapshot covers the single pixel at (2, 2) of the window, which is (0, 0) in the image.
    // Its expected colour is the base grey made brighter, so selection changes the background as
    // well as the frame.
    EXPECT_EQ (headerA.createComponentSnapshot ({ 2, 2, 1, 1 }).getPixelAt (0, 0).getARGB(),
               juce::Colour (0xff3b3b3b).brighter (0.19f).getARGB()) << "under the transparent bar, past the frame";

    // The name label passes its clicks to the header window.
    click (child (headerB.getHeaderComponent(), "plugNameLabel"));
    velmora::test::dispatchMessages();
    EXPECT_TRUE (windows().getSelection().isSelected (b->getUid()));
    EXPECT_EQ (windows().getSelection().getNumSelected(), 1);
    EXPECT_EQ (frameColour (headerA), unselected);
    EXPECT_EQ (frameColour (headerB), juce::Colour (0xff29aae1));

    // Focusing the plug-in window selects its plug-in too.
    headerA.getPluginWindow()->focusGained (juce::Component::focusChangedDirectly);
    // No messages are dispatched before this check: the selection has to change within the
    // focusGained call itself.
    EXPECT_TRUE (windows().getSelection().isSelected (a->getUid()));
}

//==============================================================================
TEST_F (PluginHeaderWindowTest, StateButtonsSwitchTheStatesAndShowThem)
{
    auto plugin = addPlugin ("Alpha");
    auto& header = open (plugin);

    // Pairs a button's name with the getter for the state it switches, so one loop can check all
    // five.
    struct Case { const char* button; std::function<bool (PluginContainer&)> state; };

    const Case cases[] =
    {
        { "powerButton",     [] (PluginContainer& p) { return p.isProcessingEnabled(); } },
        { "bypassButton",    [] (PluginContainer& p) { return p.isBypassed(); } },
        { "audioMuteButton", [] (PluginContainer& p) { return p.isAudioMuted(); } },
        { "midiMuteButton",  [] (PluginContainer& p) { return p.isMidiMuted(); } },
        { "isoButton",       [] (PluginContainer& p) { return p.isIsolated(); } },
    };

    for (const auto& c : cases)
    {
        auto& b = button (header, c.button);
        // The state is read instead of assumed, so the loop does not depend on which states are on
        // in a new plug-in.
        const auto before = c.state (*plugin);
        EXPECT_EQ (b.getToggleState(), before) << c.button;

        // triggerClick only posts the click; without the dispatch after it the state would still
        // be the old one.
        b.triggerClick();
        velmora::test::dispatchMessages();

        EXPECT_EQ (c.state (*plugin), ! before) << c.button;
        EXPECT_EQ (b.getToggleState(), ! before) << c.button << ": the button shows the new state";
    }

    // A change made elsewhere shows as well.
    plugin->setBypassed (false, false);
    // Read without dispatching, so the button has to follow during the setBypassed call.
    EXPECT_FALSE (button (header, "bypassButton").getToggleState());
}

// The isolate button tells each of the plug-in's listeners that it changed, then that its processing
// state did; the bar's own toggle follows.
TEST_F (PluginHeaderWindowTest, IsolateTellsTheListenersTheProcessorChangedThenItsState)
{
    // Keeps the calls in the order they arrive, which is what the test compares.
    struct Recorder  : public vmProcessorListener
    {
        void processorChanged (VmProcessorBase*) override          { calls.add ("changed"); }
        void processingStateChanged (VmProcessorBase*) override    { calls.add ("state"); }
        juce::StringArray calls;
    };

    auto plugin = addPlugin ("Alpha");
    auto& header = open (plugin);
    Recorder recorder;
    // Added after the window is open, so calls made while opening are not recorded.
    plugin->addListener (&recorder);

    button (header, "isoButton").triggerClick();
    velmora::test::dispatchMessages();

    EXPECT_TRUE (plugin->isIsolated());
    // Compares the whole list, so a missing, repeated or swapped call fails.
    EXPECT_EQ (recorder.calls, juce::StringArray ({ "changed", "state" }));
    EXPECT_TRUE (button (header, "isoButton").getToggleState());
    // The recorder is a local object and must be taken off before it is destroyed. The checks
    // above are non-fatal, so this line is reached even when they fail.
    plugin->removeListener (&recorder);
}

// The bar's labels and buttons by name, with the places the one-row bar of a wide editor gives them.
TEST_F (PluginHeaderWindowTest, TheBarNamesEachPart)
{
    auto plugin = addPlugin ("Alpha");
    auto& header = open (plugin);
    header.getPluginWindow()->getContentComponent()->setSize (600, 300);
    auto& bar = header.getHeaderComponent();
    // Fatal, because the places below hold for the one-row bar only.
    ASSERT_EQ (bar.getHeight(), 33);

    using R = juce::Rectangle<int>;
    using T = juce::String;
    // The buttons are placed from the right edge. An editor of 600 gives w = 601, so power starts
    // at 411, bypass at 442 and close at 579, which ends 2 pixels before the edge. The two labels
    // start at 2 and end where the input meter begins, so their width is read from the meter's
    // place.
    const auto w = bar.getWidth();
    const auto meterLeft = bar.getInputMeter().getX();

    widgettest::expectNamedParts (bar, {
        { "plugNameLabel",   T ("Alpha"), R (2, 0, meterLeft - 2, 18), T ("Double click to change name of plugin") },
        { "typeLabel",       {},          R (2, 19, meterLeft - 2, 12) },
        { "powerButton",     {},          R (w - 190, 1, 30, 30) },
        { "bypassButton",    {},          R (w - 159, 1, 30, 30) },
        { "audioMuteButton", {},          R (w - 128, 1, 30, 30) },
        { "midiMuteButton",  {},          R (w - 97, 1, 30, 30) },
        { "isoButton",       {},          R (w - 64, 1, 20, 30) },
        { "optionsButton",   {},          R (w - 43, 1, 20, 30) },
        { "closeButton",     {},          R (w - 22, 1, 20, 30) },
    });
}

// The tooltips are compared with their line breaks. Power has an on colour of its own, while the
// other four toggles share one.
TEST_F (PluginHeaderWindowTest, StateButtonsCarryTheHeadersTooltipsAndToggledColours)
{
    auto& header = open (addPlugin ("Alpha"));

    // The header keeps its own wordings, "->" included.
    const looktest::ButtonLook looks[] =
    {
        { "powerButton", "Toggle processing of this plugin->\nWhen processing is turned off, the plugin's DSP code is not executed, saving CPU", 0xff99eb3f },
        { "bypassButton", "Toggle audio bypass.\nWhen bypass is on the audio inputs are routed directly to the outputs", 0xffff097a },
        { "audioMuteButton", "Mute the audio output of this plugin", 0xffff097a },
        { "midiMuteButton", "Toggle Midi Mute for this plugin->\nWhen MIDI Mute is on no new notes or controllers are sent to the plugin", 0xffff097a },
        { "isoButton", "Excludes this plugin from all automation", 0xffff097a },
        { "optionsButton", "Show options menu", 0 },
        { "closeButton", "Close the editor window", 0 },
    };

    for (const auto& look : looks)
        EXPECT_TRUE (looktest::looksAs (button (header, look.name), look));
}

// The bar's 30-pixel meters show eight level steps of 3 pixels each, against the 18 steps of 1 pixel
// that a meter of that height has elsewhere.
TEST_F (PluginHeaderWindowTest, TheBarsMetersShowEightStepsOfThreePixels)
{
    auto plugin = addPlugin ("Alpha");
    auto& bar = open (plugin).getHeaderComponent();

    for (auto* meter : { &bar.getInputMeter(), &bar.getOutputMeter() })
    {
        // Fatal, since the step count and pixel places below belong to a height of 30.
        ASSERT_EQ (meter->getHeight(), 30);
        EXPECT_EQ (meter->getNumSteps(), 8);
        // levelToPixels counts down from the top: 8 steps of 3 pixels fill 24 of 30, so full level
        // lies at 30 - 24 = 6. Four steps fill 12 and give 18.
        EXPECT_EQ (meter->levelToPixels (1.0f), 6) << "eight steps of 3 px below the top";
        EXPECT_EQ (meter->levelToPixels (0.0625f), 18) << "half the steps";

        // Segment lines every third row on the background.
        const auto image = meter->createComponentSnapshot ({ 0, 0, 1, 27 });

        // Rows 0, 3, 6 and so on up to 24 are the darker lines; the two rows after each are
        // background.
        for (int y = 0; y < 27; ++y)
            EXPECT_EQ (image.getPixelAt (0, y), juce::Colour (y % 3 == 0 ? 0xff161616 : 0xff1f1f1f)) << "row " << y;
    }

    // A meter outside the bar at the same height: 18 steps of 1 pixel put full level at 30 - 18 =
    // 12, so the coarse steps belong to the bar's meters.
    LevelMeter elsewhere (true);
    elsewhere.setSize (64, 30);
    EXPECT_EQ (elsewhere.getNumSteps(), 18);
    EXPECT_EQ (elsewhere.levelToPixels (1.0f), 12);
}

TEST_F (PluginHeaderWindowTest, RightOrCommandClickOnMidiMuteIsExclusiveInTheChain)
{
    auto chain = addChain();
    auto a = addPluginTo (*chain, "Alpha");
    auto b = addPluginTo (*chain, "Beta");
    auto& header = open (a);
    auto& midiMute = button (header, "midiMuteButton");

    for (const auto& c : widgettest::exclusiveClickCases)
    {
        // Both states are set anew for each click. The clicked plug-in always ends up muted; the
        // other starts muted and is unmuted only by an exclusive click, which is why its state
        // must equal the opposite of c.exclusive.
        a->setMidiMuted (false, false, false);
        b->setMidiMuted (true, false, false);

        widgettest::x11Click (midiMute, { 5, 5 }, c.button, c.keys);

        EXPECT_TRUE (a->isMidiMuted()) << c.what;
        EXPECT_EQ (b->isMidiMuted(), ! c.exclusive) << c.what;
    }

    processors().getChainManager().removeChain (chain);
}

TEST_F (PluginHeaderWindowTest, CloseHidesThePluginInTheCurrentSetOnly)
{
    auto plugin = addPlugin ("Alpha");
    const auto uid = plugin->getUid();
    open (plugin);
    // The plug-in is first shown in set 0, then a second set is added and it is shown there too,
    // so closing can be told apart between the two.
    windows().addNewViewSet (true);
    auto& header = open (plugin);
    velmora::test::dispatchMessages();

    // Created after the dispatch, so changes from opening the windows are not counted.
    velmora::test::ChangeCounter changes (windows());
    button (header, "closeButton").triggerClick();
    velmora::test::dispatchMessages();

    EXPECT_GE (changes.take(), 1);
    // Closing keeps the plug-in's item in set 1: it is marked hidden and loses its window, while
    // the item in set 0 stays as it was.
    EXPECT_TRUE (windows().getViewSet (1)->findItem (uid)->hidden);
    EXPECT_FALSE (windows().getViewSet (1)->findItem (uid)->hasWindow());
    EXPECT_FALSE (windows().getViewSet (0)->findItem (uid)->hidden);

    // The item in set 0 was never hidden, so going back to that set gives it a window again.
    windows().recallViewSet (0);
    EXPECT_TRUE (windows().getViewSet (0)->findItem (uid)->hasWindow());
}

TEST_F (PluginHeaderWindowTest, TheNameLabelRenamesAndFollowsThePlugin)
{
    auto plugin = addPlugin ("Alpha");
    auto& header = open (plugin);
    auto& label = dynamic_cast<juce::Label&> (child (header.getHeaderComponent(), "plugNameLabel"));

    EXPECT_EQ (label.getText(), plugin->getDisplayName());
    EXPECT_TRUE (label.isEditableOnDoubleClick());
    EXPECT_FALSE (label.isEditableOnSingleClick());

    // The synchronous notification runs the label's listeners inside the call, as a finished edit
    // would, so the new name can be read at once.
    label.setText ("Lead Synth", juce::sendNotificationSync);
    EXPECT_EQ (plugin->getName(), "Lead Synth");

    plugin->setName ("Pad", true);
    // Compared with the display name, which need not equal the plain name; the next check makes
    // sure that the new name is in it.
    EXPECT_EQ (label.getText(), plugin->getDisplayName());
    EXPECT_TRUE (label.getText().contains ("Pad"));
}

TEST_F (PluginHeaderWindowTest, AcceptsOnlyPluginSnapshotRowsDraggedOntoIt)
{
    auto& bar = open (addPlugin ("Alpha")).getHeaderComponent();
    juce::Component source;

    const auto interested = [&] (const juce::String& description)
    {
        // Only the description differs between the calls; source component and position stay the
        // same, so the answer rests on the text. An empty description is refused too.
        return bar.isInterestedInDragSource ({ description, &source, {} });
    };

    EXPECT_TRUE (interested (ListRowTexts::pluginSnapshotListItem));
    EXPECT_FALSE (interested ("CueListItem"));
    EXPECT_FALSE (interested ({}));
}
