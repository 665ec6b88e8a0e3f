#include "ProcessorCuePageFixture.h"

#include "cues/PluginStateCue.h"
#include "ui/cues/StateChangeEditor.h"
#include "ui/look/IconButton.h"


namespace
{
    struct StateChangeEditorTest  : public cueeditortest::ProcessorCuePageFixture
    {
        void SetUp() override
        {
            cueeditortest::ProcessorCuePageFixture::SetUp();

            if (IsSkipped())
                return;

            cue = &addCue<PluginStateCue>();
            page = std::make_unique<StateChangeEditor> (cue, *dataModule);
            window = std::make_unique<widgettest::Window> (*page, juce::Rectangle<int> (0, 0, 600, 400));
            cue->addChangeListener (&changes);
        }

        void TearDown() override
        {
            if (cue != nullptr)
                cue->removeChangeListener (&changes);
        }

        IconButton& button (const char* name)   { return *cueeditortest::find<IconButton> (*page, name); }
        juce::ComboBox& chooser()               { return *cueeditortest::find<juce::ComboBox> (*page, "comboPlugin"); }

        PluginStateCue* cue = nullptr;
        std::unique_ptr<StateChangeEditor> page;
        std::unique_ptr<widgettest::Window> window;
        processortest::ChangeCounter changes;
    };
}

TEST_F (StateChangeEditorTest, FourStateButtonsInARowWithTheirOnColours)
{
    struct Case { const char* name; int x; juce::uint32 onColour; };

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

    processor (chainId).setAudioMuted (true, false);
    chooser().setSelectedId (chainId, juce::sendNotificationSync);
    velmora::test::dispatchMessages();
    EXPECT_EQ (cue->getPluginId(), (juce::uint32) chainId) << "and so can the chain itself";
    EXPECT_FALSE (cue->getStates().bypass);
    EXPECT_TRUE (cue->getStates().audioMute);
}

TEST_F (StateChangeEditorTest, EachClickInvertsTheStoredFlagWithOneChangeMessage)
{
    velmora::test::dispatchMessages();

    struct Case { const char* name; bool PluginStateCue::States::* flag; };

    for (auto c : { Case { "powerButton", &PluginStateCue::States::enableProcessing },
                    Case { "bypassButton", &PluginStateCue::States::bypass },
                    Case { "audioMuteButton", &PluginStateCue::States::audioMute },
                    Case { "midiMuteButton", &PluginStateCue::States::midiMute } })
    {
        const auto before = cue->getStates().*c.flag;

        for (int click = 1; click <= 2; ++click)
        {
            changes.changes = 0;
            widgettest::click (button (c.name), { 21, 21 });
            velmora::test::dispatchMessages();
            EXPECT_EQ (changes.changes, 1) << c.name;
            EXPECT_EQ (cue->getStates().*c.flag, click == 1 ? ! before : before) << c.name;
            EXPECT_EQ (button (c.name).getToggleState(), cue->getStates().*c.flag) << c.name;
        }
    }
}
