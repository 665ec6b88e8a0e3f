// "Project Options" over a real data module: the three tabs, the solo mode pair, the MIDI clock page's
// widgets and what each edit does to the clock receiver, and that every edit marks the project changed
// and reaches the saved file (closing would otherwise lose it without the save question).

#include "app/ProjectFixture.h"
#include "ui/options/OptionsTestKit.h"

#include "controllers/GlobalOscController.h"
#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"
#include "ui/options/GlobalOscControlOptions.h"
#include "ui/options/ProjectMidiOptions.h"
#include "ui/options/ProjectOptionsWindow.h"
#include "ui/shell/NamedParts.h"

using namespace velmora::test;
using optionstest::findByTestId;

namespace
{
    // Fixture over the project and data module that ProjectFixture supplies. A test first puts any
    // starting state into the project or the clock receiver, then calls open(), fetches widgets by
    // tab and test id, edits them, and checks the same edit in three places: the live object, the
    // project's changed flag and the saved tree.
    struct ProjectOptionsWindowTest  : public ProjectFixture
    {
        // The values are tab positions handed to page() and child(), so their order must match the
        // tab names "General", "Midi", "Osc Control": midiTab is 1 and oscTab is 2.
        enum Tab { generalTab, midiTab, oscTab };

        void SetUp() override
        {
            // Messages still queued are delivered before the flag is checked. Each test relies on
            // starting with an unchanged project, or a later check that an edit marked it would
            // prove nothing.
            ASSERT_TRUE (deliverPendingMessages());
            ASSERT_FALSE (project().changed);
        }

        // Kept out of SetUp() so that a test can set the solo flag or the clock device before the
        // window is built and reads it.
        void open()
        {
            window = std::make_unique<ProjectOptionsWindow> (projects(), *dataModule);
        }

        juce::Component& page (int tab)                                 { return optionstest::showTab (*window->tabbedComponent, tab); }

        // The default type suits the many toggle buttons; combos, sliders and labels need it
        // spelled out.
        template <typename T = juce::ToggleButton>
        T& child (int tab, const juce::String& testId)                  { return optionstest::childOnTab<T> (*window->tabbedComponent, tab, testId); }

        /** A click as the user makes it: delivered as a message. */
        static void click (juce::Button& button)
        {
            // triggerClick() only posts the click, so without the dispatch after it the caller
            // would check the state from before the click.
            button.triggerClick();
            dispatchMessages();
        }

        // The graph processor seen through its clock receiver base. Its values are read with
        // load() and are the ones that the page edits.
        MidiBeatClockListener& clock()      { return dataModule->getAudioCore().getGraphProcessor(); }

        /** The project written and read back as a tree. */
        juce::ValueTree saved()             { return readTree (save ("Options")); }

        // Being a member of the derived struct, it is destroyed before the members of the base
        // classes, including the data module it was built over.
        std::unique_ptr<ProjectOptionsWindow> window;
    };
}

TEST_F (ProjectOptionsWindowTest, HasItsThreeTabsAtItsSizeAndTheOscPageWithoutItsOwnOkButton)
{
    open();
    EXPECT_EQ (window->getWidth(), 600);
    EXPECT_EQ (window->getHeight(), 500);
    EXPECT_EQ (window->tabbedComponent->getTabBarDepth(), 180);
    EXPECT_EQ (window->tabbedComponent->getTabNames(), juce::StringArray ({ "General", "Midi", "Osc Control" }));
    // Has to come before page (oscTab), which brings another tab to the front.
    EXPECT_EQ (window->tabbedComponent->getCurrentTabIndex(), generalTab);

    auto* osc = dynamic_cast<GlobalOscControlOptions*> (&page (oscTab));
    ASSERT_NE (osc, nullptr);
    auto* ok = findByTestId<juce::Button> (*osc, "okButton");
    // Either form passes: the page may have no such button at all, or have it hidden.
    EXPECT_TRUE (ok == nullptr || ! ok->isVisible());

    // OK only closes: nothing changes by it.
    window->okButton->triggerClick();
    // The click is handled during this call; without it the check below would pass whatever OK
    // did.
    dispatchMessages();
    EXPECT_FALSE (project().changed);
}

// The "General" and "Midi" pages part by part: name, text, place and tooltip.
TEST_F (ProjectOptionsWindowTest, EachPageNamesEachPart)
{
    open();
    using R = juce::Rectangle<int>;
    using T = juce::String;

    widgettest::expectNamedParts (page (generalTab), {
        { "soloModePFLButton", T ("Listen via PFL Bus"), R (14, 43, 150, 24),
          T ("Listen to the source though the PFL bus, leaving the main signal un-touched") },
        { "soloModeSIPButton", T ("Solo In Place"),      R (182, 43, 150, 24), T ("Solo In Place. Put the source in solo and mute others") },
        { "lblSoloMode",       T ("Solo Mode:"),         R (13, 19, 150, 24) },
    });

    auto& midi = page (midiTab);
    // Widths that follow the page are written from w: the combo starts at 8 and is w - 16 wide,
    // leaving 8 on the right, and the hint starts at 3 and is w - 6 wide, leaving 3.
    const auto w = midi.getWidth();

    widgettest::expectNamedParts (midi, {
        { "midiClockLabel",       T ("MIDI Clock:"),        R (0, 8, 150, 24) },
        { "comboClockDevice",     {},                       R (8, 54, w - 16, 24), T ("Select the Midi input to be used for Midi Clock Sync") },
        { "new label",            T ("Clock Source:"),      R (3, 30, 150, 24) },
        { "sliderOffset",         {},                       R (8, 106, 136, 24),
          T ("When Velmora gets a \"Start Playback\" message the playback will be offset by the number of samples specified here") },
        { "offsetLabel",          T ("Offset In Samples:"), R (3, 83, 150, 24) },
        { "offsetHintLabel",      T ("The offset is applied when you restart playback"), R (3, 130, w - 6, 24) },
        { "averageButton",        T ("Apply Average"),      R (152, 104, 120, 24), T ("Will smooth the tempo value to reduce jitter in the clock signal") },
        { "ignoreCommandsButton", T ("Ignore start/stop commands"), R (3, 158, 320, 24),
          T ("When enabled only the tempo will be tracked, start/stop/continue will be ignored") },
    });

    auto& combo = child<juce::ComboBox> (midiTab, "comboClockDevice");
    EXPECT_EQ (combo.getTextWhenNothingSelected(), "No Device Selected");
    EXPECT_EQ (combo.getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_EQ (child<juce::Label> (midiTab, "midiClockLabel").getFont().getTypefaceStyle(), "Bold");
}

TEST_F (ProjectOptionsWindowTest, TheSoloPairMirrorsTheFlagAndAClickSetsItMarksTheProjectAndIsSaved)
{
    // Set directly and before open(), so the buttons have to take their state from the project,
    // and the changed flag stays false for the check after the first click.
    project().useSIPmode = true;
    open();
    auto& pfl = child (generalTab, "soloModePFLButton");
    auto& sip = child (generalTab, "soloModeSIPButton");
    EXPECT_EQ (pfl.getButtonText(), "Listen via PFL Bus");
    EXPECT_EQ (sip.getButtonText(), "Solo In Place");
    EXPECT_EQ (pfl.getBounds(), juce::Rectangle<int> (14, 43, 150, 24));
    EXPECT_EQ (sip.getBounds(), juce::Rectangle<int> (182, 43, 150, 24));
    EXPECT_TRUE (sip.getToggleState());
    EXPECT_FALSE (pfl.getToggleState());

    // A click on the button that is already on changes nothing.
    click (sip);
    EXPECT_TRUE (project().useSIPmode);
    EXPECT_FALSE (project().changed);

    click (pfl);
    EXPECT_FALSE (sip.getToggleState());
    EXPECT_FALSE (project().useSIPmode);
    EXPECT_TRUE (project().changed) << "closing would lose the new solo mode without the save question";
    // Read from the written file, so it fails if the flag changes in memory but is not stored.
    EXPECT_FALSE ((bool) saved().getChildWithName ("projectSettings")["useSIPmode"]);

    click (sip);
    EXPECT_TRUE (project().useSIPmode);
    EXPECT_TRUE ((bool) saved().getChildWithName ("projectSettings")["useSIPmode"]);
}

TEST_F (ProjectOptionsWindowTest, TheMidiPageShowsANewProjectsClockValuesInItsLayout)
{
    open();
    auto& midi = page (midiTab);
    EXPECT_TRUE (child (midiTab, "averageButton").getToggleState()) << "a new project averages";
    EXPECT_FALSE (child (midiTab, "ignoreCommandsButton").getToggleState());
    EXPECT_EQ (child<juce::Slider> (midiTab, "sliderOffset").getValue(), 0.0);
    EXPECT_EQ (child<juce::Slider> (midiTab, "sliderOffset").getMinimum(), -441000.0);
    EXPECT_EQ (child<juce::Slider> (midiTab, "sliderOffset").getMaximum(), 441000.0);

    auto& combo = child<juce::ComboBox> (midiTab, "comboClockDevice");
    EXPECT_EQ (combo.getItemText (0), "No Device Selected");
    // A real item needs an id other than 0, since a JUCE combo box reports 0 when nothing is
    // selected. "No Device Selected" is therefore an item of its own with id -1, distinct from an
    // empty combo.
    EXPECT_EQ (combo.getItemId (0), -1);
    EXPECT_EQ (combo.getSelectedId(), -1);
    EXPECT_EQ (combo.getBounds(), juce::Rectangle<int> (8, 54, midi.getWidth() - 16, 24));
    EXPECT_EQ (child (midiTab, "averageButton").getBounds(), juce::Rectangle<int> (152, 104, 120, 24));
    EXPECT_EQ (child (midiTab, "ignoreCommandsButton").getBounds(), juce::Rectangle<int> (3, 158, 320, 24));
    EXPECT_EQ (child<juce::Label> (midiTab, "midiClockLabel").getText(), "MIDI Clock:");
    EXPECT_EQ (child<juce::Label> (midiTab, "offsetHintLabel").getBounds(), juce::Rectangle<int> (3, 130, midi.getWidth() - 6, 24));

    // The frame around everything below the heading.
    const auto image = midi.createComponentSnapshot (midi.getLocalBounds());
    // Row 70 is chosen to hit bare frame: the labels at x 3 cover rows 30 to 53 and 83 to 106, and
    // the combo, which does cover row 70, starts at x 8. The right-hand probe at width - 5 mirrors
    // x 4.
    EXPECT_EQ (image.getPixelAt (4, 70).getARGB(), ProjectMidiOptions::frameColour);
    EXPECT_EQ (image.getPixelAt (midi.getWidth() - 5, 70).getARGB(), ProjectMidiOptions::frameColour);
    // The bottom edge is pinned from both sides: row 189 has the frame's colour and row 191 no
    // longer has it. Both lie below the ignore button, which ends at 158 + 24 = 182.
    EXPECT_EQ (image.getPixelAt (100, 28 + 161).getARGB(), ProjectMidiOptions::frameColour);
    EXPECT_NE (image.getPixelAt (100, 28 + 163).getARGB(), ProjectMidiOptions::frameColour);
}

TEST_F (ProjectOptionsWindowTest, AClockDeviceThatIsNotListedShowsNothingAndIsKept)
{
    // An id that no combo item has, set before the page is built, as when a project names a device
    // that is not present.
    clock().sourceDeviceId = 4711;
    open();
    auto& combo = child<juce::ComboBox> (midiTab, "comboClockDevice");
    // 0 means no item is selected, which differs from -1, the "No Device Selected" item.
    EXPECT_EQ (combo.getSelectedId(), 0);
    EXPECT_EQ (combo.getText(), "");
    EXPECT_EQ (clock().sourceDeviceId.load(), 4711) << "opening the page changed the receiver's device";
    EXPECT_FALSE (project().changed);

    // Moving from 0 to -1 is a real change of selection, so the combo notifies the page, and does
    // so before this call returns. Only this explicit choice replaces the unlisted device.
    combo.setSelectedId (-1, juce::sendNotificationSync);
    EXPECT_EQ (clock().sourceDeviceId.load(), -1);
    EXPECT_TRUE (project().changed);
}

TEST_F (ProjectOptionsWindowTest, EachClockEditGoesToTheReceiverMarksTheProjectAndIsSaved)
{
    open();
    auto& offset = child<juce::Slider> (midiTab, "sliderOffset");
    auto& average = child (midiTab, "averageButton");
    auto& ignore = child (midiTab, "ignoreCommandsButton");

    // One row per edit: how to make it, how to see it in the receiver, and the key and value
    // expected under "TempoAndSync" in the saved project.
    struct Edit { const char* what; std::function<void()> make; std::function<bool()> applied; const char* key; juce::var stored; };

    // The rows share one window and run in order. Averaging starts on, so the first click turns it
    // off and the second turns it on again. The typed row goes through the slider's own text
    // label: -2205.4 arrives as the whole number -2205. The row beyond the range is clamped by the
    // slider, so 500000 arrives as 441000.
    const Edit edits[] = {
        { "typed offset", [&] { for (auto* c : offset.getChildren())
                                    if (auto* box = dynamic_cast<juce::Label*> (c)) box->setText ("-2205.4", juce::sendNotificationSync); },
          [&] { return clock().offsetSamples.load() == -2205; }, "MidiClockOffset", -2205 },
        { "offset beyond the range", [&] { offset.setValue (500000.0, juce::sendNotificationSync); },
          [&] { return clock().offsetSamples.load() == 441000; }, "MidiClockOffset", 441000 },
        { "average off", [&] { click (average); }, [&] { return ! clock().isApplyingAverage(); }, "MidiClockAverage", false },
        { "average on", [&] { click (average); }, [&] { return clock().isApplyingAverage(); }, "MidiClockAverage", true },
        { "ignore start/stop", [&] { click (ignore); }, [&] { return clock().ignoreStartStop.load(); }, "MidiClockIgnoreCommands", true },
    };

    for (auto& edit : edits)
    {
        SCOPED_TRACE (edit.what);
        // Cleared for each row, so that every edit has to mark the project itself and cannot pass
        // on the mark of the one before.
        project().changed = false;
        edit.make();
        EXPECT_TRUE (edit.applied());
        EXPECT_TRUE (project().changed);
        EXPECT_EQ (saved().getChildWithName ("TempoAndSync")[edit.key], edit.stored);
    }
}
