/*
 * Exercises the editor page of a gain cue from the user's side: choosing a processor, dragging
 * knobs, typing decibels and clicking mute. The fixture puts a cue into a project, saves and
 * reopens it, and shows the page in a window, so the changed flag starts out clear. After each
 * action the tests compare the cue's stored gains with the knob and label, which may differ once a
 * gain lies beyond the knob's range. Messages have to be dispatched before checking anything that
 * reaches the page or a listener asynchronously. The final test fires the cue and reads the gains
 * from the processor itself.
 */
#include "ProcessorCuePageFixture.h"

#include "cues/GainChangeCue.h"
#include "ui/cues/CueEditorBase.h"
#include "ui/cues/GainCueEditor.h"
#include "ui/look/GainToDecibelText.h"
#include "ui/look/IconButton.h"


namespace
{
    /** A gain cue of the project, saved and reopened so that the project counts as unchanged, and its
        page in a window. */
    struct GainCueEditorTest  : public cueeditortest::ProcessorCuePageFixture
    {
        void SetUp() override
        {
            cueeditortest::ProcessorCuePageFixture::SetUp();

            // A skip in the base SetUp only returns from that function, so it has to be tested
            // here before the project is used.
            if (IsSkipped())
                return;

            addCue<GainChangeCue>();
            ASSERT_TRUE (openProject (save ("Gain"), false));
            ASSERT_TRUE (velmora::test::deliverPendingMessages());
            ASSERT_FALSE (project().changed);

            // Fetched only after reopening, because the list must be that of the project now
            // loaded.
            list = cues().getCueList (0);
            page = std::make_unique<GainCueEditor> (&cue(), *dataModule);
            window = std::make_unique<widgettest::Window> (*page, juce::Rectangle<int> (0, 0, 600, 400));
            cue().addChangeListener (&changes);
        }

        void TearDown() override
        {
            // A test that reloads the project and lets go of list leaves it null. The cue the
            // counter was added to belonged to the earlier load, so there is nothing to remove it
            // from.
            if (list != nullptr && list->getNumChildren() > 0)
                cue().removeChangeListener (&changes);
        }

        // Looked up through list on each call, so it follows a reload once list has been fetched
        // again. The first child must be a gain cue, as the cast is not checked.
        GainChangeCue& cue()              { return *dynamic_cast<GainChangeCue*> (list->getChild (0)); }
        juce::ComboBox& chooser()         { return *cueeditortest::find<juce::ComboBox> (*page, "comboPlugin"); }
        juce::Slider& knob (const char* n) { return *cueeditortest::find<juce::Slider> (*page, n); }
        juce::Label& label (const char* n) { return *cueeditortest::find<juce::Label> (*page, n); }
        IconButton& muteButton()          { return *cueeditortest::find<IconButton> (*page, "audioMuteButton"); }

        /** Double-clicks the value label and types the text with Return, as the user does. */
        void typeInto (juce::Label& valueLabel, const juce::String& text)
        {
            // The last argument is the number of clicks. The label has a text editor only while it
            // is being edited, hence the lookup after the click.
            widgettest::click (valueLabel, { 10, 7 }, juce::ModifierKeys::leftButtonModifier, {}, 2);
            auto* field = valueLabel.getCurrentTextEditor();
            // A fatal failure here leaves only this helper; the calling test carries on.
            ASSERT_NE (field, nullptr) << "a double click opens the editor";
            cueeditortest::retype (*field, text);
            cueeditortest::pressKey (*field, juce::KeyPress::returnKey);
        }

        // Declared before the window, which shows the page by reference, so that the window is
        // destroyed first.
        std::unique_ptr<GainCueEditor> page;
        std::unique_ptr<widgettest::Window> window;
        // Registered with the cue, not owned by it, so TearDown or the test has to remove it while
        // that cue still exists.
        processortest::ChangeCounter changes;
    };
}

//==============================================================================
TEST_F (GainCueEditorTest, TheChooserOffersChainsWithTheirPluginsAndFreePluginsButNoEngineProcessors)
{
    // Each entry is a name and its processor id, with a chain's plug-ins in brackets after it.
    // Comparing the whole list also proves that nothing else is offered.
    juce::StringArray expected;
    expected.add ("Solo=" + juce::String (soloId));
    expected.add ("Vocals=" + juce::String (chainId) + " [Lead=" + juce::String (leadId) + "]");
    EXPECT_EQ (describeItems (chooser()), expected);
    EXPECT_EQ (chooser().getTooltip(), "Plugin to change MIDI routing on");
    EXPECT_EQ (chooser().getTextWhenNoChoicesAvailable(), "(no choices)");
    // A combo box reports id 0 when nothing is selected.
    EXPECT_EQ (chooser().getSelectedId(), 0) << "a new cue names no processor";
    EXPECT_EQ (chooser().getProperties()["test-id"].toString(), "comboPlugin");
}

TEST_F (GainCueEditorTest, ChoosingAProcessorCapturesItsGainsAndMute)
{
    // The two gains differ so that swapping input and output would show. In decibels they are 20 *
    // log10 (0.5) = -6.02 and 20 * log10 (2) = 6.02.
    processor (leadId).setInputGain (0.5f, false);
    processor (leadId).setOutputGain (2.0f, false);
    processor (leadId).setAudioMuted (true, false);

    // The synchronous notification runs the chooser's handler inside this call; the dispatch after
    // it delivers whatever that handler queued.
    chooser().setSelectedId (leadId, juce::sendNotificationSync);
    velmora::test::dispatchMessages();

    EXPECT_EQ (cue().getPluginId(), (juce::uint32) leadId);
    EXPECT_FLOAT_EQ (cue().getInputGain(), 0.5f);
    EXPECT_FLOAT_EQ (cue().getOutputGain(), 2.0f);
    EXPECT_TRUE (cue().getAudioMute());
    EXPECT_DOUBLE_EQ (knob ("inputGainSlider").getValue(), 0.5);
    EXPECT_EQ (label ("labelInputGainValue").getText(), "-6.02dB");
    EXPECT_EQ (label ("labelOutputGainValue").getText(), "6.02dB");
    EXPECT_TRUE (muteButton().getToggleState());
    EXPECT_EQ (chooser().getText(), "Lead") << "the chain's plug-in stays selected";
    EXPECT_EQ (cue().getDefaultName(), "Change Plugin Gain");
    EXPECT_TRUE (project().changed);

    chooser().setSelectedId (chainId, juce::sendNotificationSync);
    velmora::test::dispatchMessages();
    EXPECT_EQ (cue().getPluginId(), (juce::uint32) chainId) << "the chain itself can be chosen";
    EXPECT_EQ (chooser().getText(), "Vocals");
}

TEST_F (GainCueEditorTest, KnobsSpanZeroToFourWithUnityAtMidTravelAndDoubleClickReturnsToUnity)
{
    auto& input = knob ("inputGainSlider");
    EXPECT_DOUBLE_EQ (input.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (input.getMaximum(), 4.0);
    // An even scale would have 2.0 at mid travel. Unity there needs a skewed one, such as 4 * p^2,
    // which gives 4 * 0.25 = 1.
    EXPECT_NEAR (input.proportionOfLengthToValue (0.5), 1.0, 1.0e-9);

    struct Case { double value; const char* text; };

    // A gain of 4 is 20 * log10 (4) = 12.04 dB. Zero has no finite decibel value and is shown as
    // minus infinity. It comes last, so the double click below has to move the knob back to unity.
    for (auto c : { Case { 1.0, "0.00dB" }, Case { 4.0, "12.04dB" }, Case { 0.0, "-oodB" } })
    {
        input.setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (label ("labelInputGainValue").getText(), c.text) << c.value;
        EXPECT_FLOAT_EQ (cue().getInputGain(), (float) c.value);
    }

    widgettest::click (input, { 26, 26 }, juce::ModifierKeys::leftButtonModifier, {}, 2);
    EXPECT_FLOAT_EQ (cue().getInputGain(), 1.0f);
    EXPECT_EQ (label ("labelInputGainValue").getText(), "0.00dB");
}

TEST_F (GainCueEditorTest, ADraggedKnobStoresAtOnceAndMarksTheProjectWithoutAChangeMessage)
{
    // Messages still queued from setting up are delivered before the counter is cleared, so that
    // it counts the drag alone.
    velmora::test::dispatchMessages();
    changes.changes = 0;

    widgettest::Gesture gesture;
    gesture.pressComponent = &knob ("outputGainSlider");
    gesture.pressPoint = { 26.0f, 26.0f };
    // Smaller y is further up, so the three points form one upward drag in steps.
    for (auto y : { 20.0f, 10.0f, 0.0f })
        gesture.path.add ({ 26.0f, y });
    widgettest::perform (gesture);

    EXPECT_GT (cue().getOutputGain(), 0.0f) << "an upward drag raises the gain";
    EXPECT_FLOAT_EQ (cue().getOutputGain(), (float) knob ("outputGainSlider").getValue());
    EXPECT_EQ (label ("labelOutputGainValue").getText(), gainToDecibelText (cue().getOutputGain()));
    EXPECT_EQ (changes.changes, 0) << "the views are not told at every step";
    EXPECT_TRUE (project().changed) << "but the project knows it has changed";
}

// A typed gain is stored as typed, also beyond the knob's end: the knob then stands at its end and the
// label reads the knob's value while the cue keeps the typed gain. Decibels that are not above -100,
// "-inf" and "nan" among them, are silence. Only what would store an infinite gain (infinite text, or
// decibels past the stored float's range) is refused.
TEST_F (GainCueEditorTest, TypedDecibelsAreStoredAsTypedAndOnlyInfiniteGainsAreRefused)
{
    // Stored gain and knob position are separate columns because they part beyond the knob's
    // range: 20 dB is 10^(20 / 20) = 10, while the knob stops at 4 and the label shows that as
    // 12.04 dB.
    struct Case { const char* typed; float stored; double knob; const char* shown; };

    // The -6 rows ahead of -inf and nan bring the gain back from silence, so that the 0 expected
    // next has to be written by the text under test and is not left over from the row before.
    const Case cases[] =
    {
        { "-6",     0.50118723f, 0.50118723, "-6.00dB" },
        { "-120",   0.0f,        0.0,        "-oodB" },
        { "6dB",    1.9952623f,  1.9952623,  "6.00dB" },
        { "20",     10.0f,       4.0,        "12.04dB" },
        { "abc",    1.0f,        1.0,        "0.00dB" },    // no number reads as 0 dB
        { "-80",    1.0e-4f,     1.0e-4,     "-80.00dB" },
        { "-100",   0.0f,        0.0,        "-oodB" },     // the floor itself is silence
        { "-6",     0.50118723f, 0.50118723, "-6.00dB" },
        { "-inf",   0.0f,        0.0,        "-oodB" },
        { "-6",     0.50118723f, 0.50118723, "-6.00dB" },
        { "nan",    0.0f,        0.0,        "-oodB" },
        { "-1e400", 0.0f,        0.0,        "-oodB" },
    };

    for (auto& c : cases)
    {
        typeInto (label ("labelInputGainValue"), c.typed);
        velmora::test::dispatchMessages();
        EXPECT_NEAR (cue().getInputGain(), c.stored, 1.0e-5f) << c.typed;
        EXPECT_NEAR (knob ("inputGainSlider").getValue(), c.knob, 1.0e-6) << c.typed;
        EXPECT_EQ (label ("labelInputGainValue").getText(), c.shown) << c.typed;
    }

    // Gives the refused texts a known gain to leave alone: 0.25 is -12.04 dB. The label has to
    // return to it as well, instead of keeping the text typed.
    cue().setTargets (0.25f, 1.0f, false);
    velmora::test::dispatchMessages();

    // 1e400 is already infinite as a double. 1e3 is a finite number of decibels, but its gain of
    // 10^50 is past the largest float, about 3.4 * 10^38.
    for (auto* refused : { "inf", "+inf", "1e400", "1e3" })
    {
        typeInto (label ("labelInputGainValue"), refused);
        velmora::test::dispatchMessages();
        EXPECT_FLOAT_EQ (cue().getInputGain(), 0.25f) << refused;
        EXPECT_EQ (label ("labelInputGainValue").getText(), "-12.04dB") << refused;
    }

    typeInto (label ("labelOutputGainValue"), "-6");
    velmora::test::dispatchMessages();
    EXPECT_NEAR (cue().getOutputGain(), 0.501187f, 1.0e-5f);
    EXPECT_FLOAT_EQ (cue().getInputGain(), 0.25f) << "each label writes its own gain";
}

TEST_F (GainCueEditorTest, AStoredGainBeyondTheKnobShowsTheKnobsEnd)
{
    // Set on the cue directly, so the page learns of it only by message. Its knob is limited to 4
    // and must not write that limit back into the cue.
    cue().setTargets (10.0f, 1.0f, false);
    velmora::test::dispatchMessages();

    EXPECT_DOUBLE_EQ (knob ("inputGainSlider").getValue(), 4.0);
    EXPECT_EQ (label ("labelInputGainValue").getText(), "12.04dB");
    EXPECT_FLOAT_EQ (cue().getInputGain(), 10.0f) << "showing it does not change it";
}

// Typed beyond the knob, the gain is a change to save; read back, it is the typed gain, and its page
// shown again (the knob at its end) leaves the project unchanged.
TEST_F (GainCueEditorTest, AGainTypedBeyondTheKnobIsSavedAsTypedAndShowingItAgainChangesNothing)
{
    typeInto (label ("labelInputGainValue"), "20");
    velmora::test::dispatchMessages();
    EXPECT_TRUE (project().changed);

    const auto file = save ("Beyond");
    // The page was built on the cue that reopening replaces, so it goes first, and the window
    // showing it goes before that. The counter is removed while the old cue can still be reached
    // through list.
    window.reset();
    page.reset();
    cue().removeChangeListener (&changes);

    ASSERT_TRUE (openProject (file, false));
    ASSERT_TRUE (velmora::test::deliverPendingMessages());
    list = cues().getCueList (0);
    ASSERT_NE (list, nullptr);
    // The flag has to be clear here, or the check at the end would say nothing about the page.
    ASSERT_FALSE (project().changed);
    EXPECT_FLOAT_EQ (cue().getInputGain(), 10.0f);

    page = std::make_unique<GainCueEditor> (&cue(), *dataModule);
    window = std::make_unique<widgettest::Window> (*page, juce::Rectangle<int> (0, 0, 600, 400));
    cue().addChangeListener (&changes);
    // Lets everything the new page has queued run, so that a late write of the knob's 4.0 would
    // show up in the checks below.
    ASSERT_TRUE (velmora::test::deliverPendingMessages());

    EXPECT_DOUBLE_EQ (knob ("inputGainSlider").getValue(), 4.0);
    EXPECT_FLOAT_EQ (cue().getInputGain(), 10.0f);
    EXPECT_FALSE (project().changed) << "showing the page is no edit";
}

TEST_F (GainCueEditorTest, TheMuteButtonInvertsTheStoredMuteAndTheCueSurvivesASave)
{
    // Clears out earlier messages, so that the click accounts for exactly one change.
    velmora::test::dispatchMessages();
    changes.changes = 0;

    widgettest::click (muteButton(), { 20, 20 });
    velmora::test::dispatchMessages();
    EXPECT_TRUE (cue().getAudioMute());
    EXPECT_TRUE (muteButton().getToggleState());
    EXPECT_EQ (changes.changes, 1);

    typeInto (label ("labelOutputGainValue"), "-6");
    velmora::test::dispatchMessages();
    // Copied out before the reload, after which the cue is read from a new object.
    const auto uid = cue().getUid();
    ASSERT_TRUE (openProject (save ("GainSaved"), false));

    // Looked up afresh, as cue() would still go through the list of the project loaded before.
    auto* reread = dynamic_cast<GainChangeCue*> (cues().getCueList (0)->getChild (0));
    ASSERT_NE (reread, nullptr);
    EXPECT_EQ (reread->getUid(), uid);
    EXPECT_TRUE (reread->getAudioMute());
    EXPECT_NEAR (reread->getOutputGain(), 0.501187f, 1.0e-5f);
    // Still points into the earlier load; null keeps TearDown from following it.
    list = nullptr;
}

TEST_F (GainCueEditorTest, ThePagePaintsItsBackgroundAndTheOutlineAroundTheKnobs)
{
    // One point on plain page, then one on each of two sides of the outline.
    EXPECT_EQ (widgettest::pixelAt (*page, { 400, 300 }), juce::Colour (0xff2e2e2e));
    EXPECT_EQ (widgettest::pixelAt (*page, { 160, 54 }), juce::Colours::black) << "the outline's top edge";
    EXPECT_EQ (widgettest::pixelAt (*page, { 6, 90 }), juce::Colours::black) << "its left edge";
}

TEST_F (GainCueEditorTest, TheInspectorShowsThePageAsChangeGain)
{
    // A second editor on the same cue, built beside the fixture's own page; the gain page has to
    // be its first tab.
    CueEditorBase inspector (&cue(), *dataModule);
    EXPECT_EQ (inspector.getTabbedButtonBar().getTabNames()[0], "Change Gain");
    EXPECT_NE (dynamic_cast<GainCueEditor*> (inspector.getTabContentComponent (0)), nullptr);
}

TEST_F (GainCueEditorTest, TheValuesSetOnThePageAreWhatTheFiredCueApplies)
{
    // Choosing the processor captures its current gains and mute. The steps below then change the
    // input gain and the mute, while the infinite text must leave the captured output gain as it
    // is.
    chooser().setSelectedId (soloId, juce::sendNotificationSync);
    velmora::test::dispatchMessages();
    typeInto (label ("labelInputGainValue"), "-6");
    typeInto (label ("labelOutputGainValue"), "inf");
    widgettest::click (muteButton(), { 20, 20 });
    velmora::test::dispatchMessages();

    auto& solo = processor (soloId);
    cue().start (*dataModule);

    // The cue is performed repeatedly until it reports that it is done. The limit of ten makes a
    // cue that never finishes fail the checks below instead of hanging the test.
    for (int tick = 0; tick < 10 && ! cue().perform (cues(), *dataModule); ++tick)
    {}

    EXPECT_NEAR (solo.getInputGain(), 0.501187f, 1.0e-5f) << "6 dB below unity";
    EXPECT_FLOAT_EQ (solo.getOutputGain(), 1.0f) << "the refused text left the captured unity gain";
    EXPECT_TRUE (solo.isAudioMuted());
}
