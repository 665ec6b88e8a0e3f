/*
 * Checks the page of a cue that sets a plug-in's processing, bypass, audio mute and MIDI mute
 * states. SetUp gives each test a new cue, a page built on it and a window to show it. A choice or
 * a click on the page goes to the cue, and the cue's change message brings the buttons up to date,
 * so the tests dispatch messages before they look at the result. The last test reads the drawings
 * themselves, from snapshots of the buttons.
 */
#include "ProcessorCuePageFixture.h"

#include "cues/PluginStateCue.h"
#include "ui/cues/StateChangeEditor.h"
#include "ui/look/IconButton.h"
#include "ui/look/TarnwickLookAndFeel.h"


namespace
{
    struct StateChangeEditorTest  : public cueeditortest::ProcessorCuePageFixture
    {
        void SetUp() override
        {
            cueeditortest::ProcessorCuePageFixture::SetUp();

            // A skip in the base SetUp returns only from that function, so this one has to leave
            // by itself before it builds on a fixture that is not ready.
            if (IsSkipped())
                return;

            cue = &addCue<PluginStateCue>();
            page = std::make_unique<StateChangeEditor> (cue, *dataModule);
            window = std::make_unique<widgettest::Window> (*page, juce::Rectangle<int> (0, 0, 600, 400));
            cue->addChangeListener (&changes);
        }

        void TearDown() override
        {
            // TearDown runs after a skipped SetUp too, and cue is still null then. The listener
            // has to go here because the counter is a member and is destroyed with the fixture.
            if (cue != nullptr)
                cue->removeChangeListener (&changes);
        }

        // The name must be that of a button on the page: the search result is dereferenced without
        // a check.
        IconButton& button (const char* name)   { return *cueeditortest::find<IconButton> (*page, name); }
        juce::ComboBox& chooser()               { return *cueeditortest::find<juce::ComboBox> (*page, "comboPlugin"); }

        PluginStateCue* cue = nullptr;
        std::unique_ptr<StateChangeEditor> page;
        // Declared after the page, so that it is destroyed first, while the page it shows still
        // exists.
        std::unique_ptr<widgettest::Window> window;
        processortest::ChangeCounter changes;
    };
}

TEST_F (StateChangeEditorTest, FourStateButtonsInARowWithTheirOnColours)
{
    struct Case { const char* name; int x; juce::uint32 onColour; };

    // The buttons stand 44 apart, 42 of width and a gap of 2: 19, 63, 107, 151.
    for (auto c : { Case { "powerButton", 19, 0xff99eb3f }, Case { "bypassButton", 63, 0xffff097a },
                    Case { "audioMuteButton", 107, 0xffff097a }, Case { "midiMuteButton", 151, 0xffff097a } })
    {
        EXPECT_EQ (button (c.name).getBounds(), juce::Rectangle<int> (c.x, 53, 42, 42)) << c.name;
        EXPECT_EQ (button (c.name).findColour (IconButton::backgroundOnColourId), juce::Colour (c.onColour)) << c.name;
        EXPECT_EQ (button (c.name).getProperties()["test-id"].toString(), c.name);
    }

    EXPECT_EQ (cueeditortest::find<juce::ComboBox> (*page, "comboPlugin")->getTooltip(), "Plugin to change MIDI routing on");
}

TEST_F (StateChangeEditorTest, ChoosingABypassedPluginCapturesItsStates)
{
    // Set before the choice, because the states are read from the processor when it is chosen.
    processor (leadId).setBypassed (true, false);

    chooser().setSelectedId (leadId, juce::sendNotificationSync);
    velmora::test::dispatchMessages();

    EXPECT_EQ (cue->getPluginId(), (juce::uint32) leadId) << "a plug-in inside a chain can be chosen";
    EXPECT_TRUE (cue->getStates().enableProcessing);
    EXPECT_TRUE (cue->getStates().bypass);
    EXPECT_FALSE (cue->getStates().audioMute);
    EXPECT_FALSE (cue->getStates().midiMute);
    EXPECT_TRUE (button ("powerButton").getToggleState());
    EXPECT_TRUE (button ("bypassButton").getToggleState());
    EXPECT_FALSE (button ("audioMuteButton").getToggleState());
    EXPECT_FALSE (button ("midiMuteButton").getToggleState());

    // The chain is muted but not bypassed, so the bypass captured from the plug-in before must be
    // replaced, not kept.
    processor (chainId).setAudioMuted (true, false);
    chooser().setSelectedId (chainId, juce::sendNotificationSync);
    velmora::test::dispatchMessages();
    EXPECT_EQ (cue->getPluginId(), (juce::uint32) chainId) << "and so can the chain itself";
    EXPECT_FALSE (cue->getStates().bypass);
    EXPECT_TRUE (cue->getStates().audioMute);
}

TEST_F (StateChangeEditorTest, EachClickInvertsTheStoredFlagWithOneChangeMessage)
{
    // Delivers what SetUp left in the queue, which would otherwise be counted with the first
    // click.
    velmora::test::dispatchMessages();

    // A pointer to member lets one loop read a different flag for each button.
    struct Case { const char* name; bool PluginStateCue::States::* flag; };

    for (auto c : { Case { "powerButton", &PluginStateCue::States::enableProcessing },
                    Case { "bypassButton", &PluginStateCue::States::bypass },
                    Case { "audioMuteButton", &PluginStateCue::States::audioMute },
                    Case { "midiMuteButton", &PluginStateCue::States::midiMute } })
    {
        const auto before = cue->getStates().*c.flag;

        // Two clicks show an inversion rather than a set: a flag that starts false must go to true
        // and back to false.
        for (int click = 1; click <= 2; ++click)
        {
            changes.changes = 0;
            // The middle of a 42 by 42 button.
            widgettest::click (button (c.name), { 21, 21 });
            velmora::test::dispatchMessages();
            EXPECT_EQ (changes.changes, 1) << c.name;
            EXPECT_EQ (cue->getStates().*c.flag, click == 1 ? ! before : before) << c.name;
            EXPECT_EQ (button (c.name).getToggleState(), cue->getStates().*c.flag) << c.name;
        }
    }
}

// This page's own drawings, on the program's look: the bypass in colour (a green dot, a teal arrow)
// while off and the same in black on the pink of "on", with nothing of the colours or white left; the
// audio mute a loudspeaker outline, hollow, the button's grey inside it.
TEST_F (StateChangeEditorTest, TheBypassIsDrawnInColourOrBlackAndTheMuteAsAnOutline)
{
    TarnwickLookAndFeel look;
    page->setLookAndFeel (&look);
    // The page outlives this test's body but the look does not. Declared after the look, this
    // guard is destroyed before it and takes it off the page, also when an assertion returns
    // early.
    struct LookReset { juce::Component& page; ~LookReset() { page.setLookAndFeel (nullptr); } } lookReset { *page };

    // Compares red, green and blue one by one and ignores alpha. With a tolerance of 24, a red of
    // 0x48 (72) accepts 48 to 96.
    const auto near = [] (juce::Colour a, juce::uint32 b, int tolerance)
    {
        const juce::Colour e (b);
        return std::abs (a.getRed() - e.getRed()) <= tolerance && std::abs (a.getGreen() - e.getGreen()) <= tolerance
            && std::abs (a.getBlue() - e.getBlue()) <= tolerance;
    };

    // Within the drawing's square: the button's outline stays out.
    const auto count = [&near] (const juce::Image& image, juce::uint32 colour, int tolerance)
    {
        int n = 0;

        // A margin of 4 on each side leaves 34 by 34 of the 42 by 42 pixels, so the counts below
        // are out of 1156.
        for (int y = 4; y < image.getHeight() - 4; ++y)
            for (int x = 4; x < image.getWidth() - 4; ++x)
                n += near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;

        return n;
    };

    const auto shot = [] (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds()); };
    constexpr juce::uint32 green = 0xff48e87d, teal = 0xff17a8a8, pink = 0xffff097a;

    auto& bypass = button ("bypassButton");
    ASSERT_FALSE (bypass.getToggleState());
    const auto off = shot (bypass);
    EXPECT_GT (count (off, green, 24), 20) << "the green dot";
    EXPECT_GT (count (off, teal, 24), 20) << "the teal arrow";

    // A copy is changed and set as a whole, which leaves the other three flags as they were.
    auto states = cue->getStates();
    states.bypass = true;
    cue->setStates (states);
    velmora::test::dispatchMessages();
    ASSERT_TRUE (bypass.getToggleState());

    const auto on = shot (bypass);
    EXPECT_GT (count (on, pink, 8), 200) << "the pink background";
    EXPECT_GT (count (on, 0xff000000, 24), 40) << "the black drawing";
    // Counts cannot be negative, so a sum of 0 means that neither colour is left. The tolerance is
    // wider than for the drawing while off, to catch blended remains as well.
    EXPECT_EQ (count (on, green, 40) + count (on, teal, 40), 0);
    EXPECT_EQ (count (on, 0xffffffff, 40), 0) << "no white drawing";

    // The loudspeaker's outline: the middle of the dark drawing's extent is the button's grey.
    auto& mute = button ("audioMuteButton");
    ASSERT_FALSE (mute.getToggleState());
    const auto speaker = shot (mute);
    juce::Rectangle<int> dark;

    // Grows the smallest rectangle that holds the dark pixels: (10, 12) and (30, 28) would give a
    // width of 21 and a height of 17.
    for (int y = 4; y < speaker.getHeight() - 4; ++y)
        for (int x = 4; x < speaker.getWidth() - 4; ++x)
            if (near (speaker.getPixelAt (x, y), 0xff1a1a1a, 12))
                dark = dark.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : dark.getUnion ({ x, y, 1, 1 });

    // Asserted first, since an empty rectangle would put the centre at the image's corner and the
    // next check would look at the wrong pixel.
    ASSERT_GT (dark.getWidth(), 10) << "no loudspeaker drawn";
    // A filled loudspeaker would be dark here. The two greys lie at least 64 apart in each
    // channel, so a tolerance of 12 cannot confuse them.
    EXPECT_TRUE (near (speaker.getPixelAt (dark.getCentreX(), dark.getCentreY()), 0xff5a5a62, 12))
        << speaker.getPixelAt (dark.getCentreX(), dark.getCentreY()).toString();
}
