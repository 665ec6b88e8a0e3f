// The "Send Midi Message" page over the program's engine on a private JACK dummy server: a test client
// plays the message the page learns, the output is chosen from the page's menu, and the fired cue's
// bytes reach the client exactly.

#include "../shell/MenuAnswerer.h"
#include "../shell/WidgetWindow.h"
#include "engine/JackMidiFixture.h"

#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "cues/MidiSendCue.h"
#include "engine/MidiOutputDevice.h"
#include "engine/MidiOutputDeviceList.h"
#include "ui/cues/MidiSendCueEditor.h"

using namespace velmora::test;

// Named: the test sources are compiled in batches, where unnamed namespaces meet.
namespace midisendcuepagejacktest
{
    /** The tester's MIDI output feeds input 10, its MIDI input hears output 64. */
    class MidiSendCuePageJackTest  : public JackMidiFixture
    {
    protected:
        MidiSendCuePageJackTest() : JackMidiFixture ({ 0, 0, 1, 1 }) {}

        void SetUp() override
        {
            JackMidiFixture::SetUp();

            if (HasFatalFailure())
                return;

            list = dataModule->getCueListManager().addCueList();
            cue = new MidiSendCue();
            list->insertCue (cue, 0, false);
            page = std::make_unique<MidiSendCueEditor> (cue, *dataModule);
            window = std::make_unique<widgettest::Window> (*page, juce::Rectangle<int> (0, 0, 600, 400));
        }

        void TearDown() override
        {
            window.reset();
            page.reset();
            JackMidiFixture::TearDown();
        }

        static std::vector<int> bytesOf (const juce::MidiMessage& m)   { return { m.getRawData(), m.getRawData() + m.getRawDataSize() }; }

        /** Learns with the page until it has learned this message from the tester: a copy of an earlier
            message still on its way may be learned first. */
        bool learnFromTester (const juce::MidiMessage& message)
        {
            return dispatchMessagesUntil ([&]
            {
                if (! page->isLearning())
                    widgettest::click (page->learnButton, { 10, 10 });

                juce::MidiBuffer events;
                events.addEvent (message, 0);
                tester.playMidi (0, events);
                return dispatchMessagesUntil ([&] { return ! page->isLearning(); }, 500)
                    && bytesOf (cue->getMainMessage()) == bytesOf (message);
            }, waitMs);
        }

        /** Fires the cue and returns what the tester heard, once it heard that many messages. */
        std::vector<std::vector<int>> fireAndHear (size_t count)
        {
            tester.startRecording();
            list->fireCue (cue, false);
            EXPECT_TRUE (dispatchMessagesUntil ([&] { return tester.getRecordedMidi().size() >= count && list->getNumRunningCues() == 0; }, waitMs));

            std::vector<std::vector<int>> heard;

            for (auto& recorded : tester.getRecordedMidi())
                heard.push_back (bytesOf (recorded.message));

            return heard;
        }

        CueList* list = nullptr;
        MidiSendCue* cue = nullptr;
        std::unique_ptr<MidiSendCueEditor> page;
        std::unique_ptr<widgettest::Window> window;
    };
}

using midisendcuepagejacktest::MidiSendCuePageJackTest;

TEST_F (MidiSendCuePageJackTest, ALearnedMessageGoesOutOfTheChosenDeviceAsItCameIn)
{
    // The output, chosen by its label from the page's menu.
    const auto outputName = handler().getOutputDeviceById (64)->getName();
    {
        widgettest::MenuAnswerer answerer (outputName);
        widgettest::click (page->outputLabel, { 20, 10 });
        ASSERT_TRUE (answerer.waitForMenus());
    }
    ASSERT_EQ (cue->getOutputId(), 64);
    EXPECT_EQ (page->outputLabel.getText(), outputName);

    // A pitch bend is raw data, a controller a standard message; each goes out as it came in.
    struct Case { juce::MidiMessage message; int format; };

    for (const auto& c : { Case { juce::MidiMessage (0xe3, 0x11, 0x40), MidiSendCue::rawData },
                           Case { juce::MidiMessage (0xb2, 7, 99), MidiSendCue::standardMessage } })
    {
        ASSERT_TRUE (learnFromTester (c.message)) << "nothing learned";
        EXPECT_EQ (cue->getMessageFormat(), c.format);
        EXPECT_EQ (bytesOf (cue->getMainMessage()), bytesOf (c.message));

        EXPECT_EQ (fireAndHear (1), std::vector<std::vector<int>> { bytesOf (c.message) });
    }

    // The controller, turned into a program change on the page, goes out as the page shows it.
    page->messageEditor.numberSlider.setValue (12, juce::dontSendNotification);
    widgettest::click (page->messageEditor.programChangeButton, { 10, 10 });
    EXPECT_EQ (fireAndHear (1), (std::vector<std::vector<int>> { { 0xc2, 12 } }));
}
