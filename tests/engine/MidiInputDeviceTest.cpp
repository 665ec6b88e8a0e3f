// What a MIDI input device hands the graph: messages fed through the MIDI thread with timestamps on the
// millisecond clock, and the blocks that take them.

#include "engine/AudioProcessorNode.h"
#include "engine/MidiInputDevice.h"
#include "engine/MidiLearnerObject.h"
#include "engine/MidiLearnerSender.h"

#include <gtest/gtest.h>

namespace
{
    /** A port of the test's own that feeds the device through the MIDI thread, as a back-end does. */
    class FeedingPort  : public MidiInputPort
    {
    public:
        FeedingPort (Callback& device, MidiInputDispatcher& midiThread)
            : MidiInputPort ({ "feed", "test:feed" }, device, midiThread)
        {
        }

        void send (const juce::MidiMessage& message, double stampMs)
        {
            ASSERT_TRUE (post (stampMs * 0.001, message.getRawData(), message.getRawDataSize()));
        }

        void wake()     { wakeMidiThread(); }
    };

    /** Counts what reaches the device's listeners, which happens after the device queued it. */
    struct ArrivalCounter  : public MidiListener
    {
        void handleIncomingMidiMessage (MidiInputDevice*, const juce::MidiMessage&) override  { ++count; }
        std::atomic<int> count { 0 };
    };

    struct Event
    {
        int position;
        int noteNumber;
    };

    std::vector<Event> eventsOf (const juce::MidiBuffer& buffer)
    {
        std::vector<Event> events;

        for (const auto metadata : buffer)
            events.push_back ({ metadata.samplePosition, metadata.getMessage().getNoteNumber() });

        return events;
    }

    juce::MidiMessage midiInputDeviceNote (int number)     { return juce::MidiMessage::noteOn (1, number, (juce::uint8) 100); }

    /** A system exclusive message of that many bytes that carries its index in its first two data bytes. */
    juce::MidiMessage sysex (int size, int index)
    {
        std::vector<juce::uint8> data ((size_t) size - 2, 0x11);
        data[0] = (juce::uint8) (index >> 7);
        data[1] = (juce::uint8) (index & 0x7f);
        return juce::MidiMessage::createSysExMessage (data.data(), (int) data.size());
    }

    int indexOf (const juce::MidiMessageMetadata& metadata)
    {
        return (metadata.data[1] << 7) | metadata.data[2];
    }
}

class MidiInputDeviceTest  : public ::testing::Test
{
protected:
    MidiInputDeviceTest()
    {
        device->addMidiListener (&arrived);
    }

    ~MidiInputDeviceTest() override
    {
        device->removeMidiListener (&arrived);
    }

    /** Feeds the messages, stamped at those times, and waits until the MIDI thread has passed them on. */
    void feed (const std::vector<std::pair<juce::MidiMessage, double>>& messages)
    {
        const auto expected = arrived.count.load() + (int) messages.size();

        for (const auto& [message, stampMs] : messages)
            port.send (message, stampMs);

        port.wake();

        const auto giveUp = juce::Time::getMillisecondCounter() + 20000;

        while (arrived.count.load() < expected && juce::Time::getMillisecondCounter() < giveUp)
            juce::Thread::sleep (2);

        ASSERT_EQ (arrived.count.load(), expected) << "the MIDI thread did not deliver everything";
    }

    std::vector<Event> takeBlock (int numSamples, double nowMs)
    {
        juce::MidiBuffer block;
        device->processBlockAt (block, numSamples, nowMs);
        return eventsOf (block);
    }

    static double nowMs()       { return juce::Time::getMillisecondCounterHiRes(); }

    ArrivalCounter arrived;
    MidiInputDispatcher midiThread;
    std::shared_ptr<MidiInputDevice> device { std::make_shared<MidiInputDevice> (std::make_shared<MidiPortLayer>()) };
    FeedingPort port { *device, midiThread };
};

//==============================================================================
TEST_F (MidiInputDeviceTest, SpreadsTheMessagesOverTheBlockByArrivalTimeAndAfterAPauseDropsThoseOlderThan32BlocksOr200Ms)
{
    // 480 samples at 48000 Hz: blocks of 10 ms, and 32 of them are 320 ms; 32 blocks of 64 are 43 ms.
    struct Case
    {
        const char* what;
        double lastBlockAt;                 // ms after the start; the block before the one read
        std::vector<double> arrivals;       // ms after the start, notes 60, 61, ...
        double blockAt;
        std::vector<int> expectedNotes, expectedPositions;
        int blockSamples = 480;
    };

    const Case cases[] = {
        { "one block length: the messages keep their distances", 100, { 102.5, 107.5 }, 110, { 60, 61 }, { 120, 360 } },
        { "a shorter span fills the end of the block", 100, { 104 }, 105, { 60 }, { 432 } },
        { "a longer span is squeezed into the block", 100, { 150, 200 }, 300, { 60, 61 }, { 120, 240 } },
        { "after a pause only the last 32 block lengths are kept", 100, { 110, 379, 600 }, 700, { 62 }, { 330 } },
        { "short blocks still keep the last 200 ms", 0, { 40, 150 }, 250, { 61 }, { 32 }, 64 },
        { "while blocks run, a message that reached the device late plays at the block's start", 400, { 50, 405 }, 410,
          { 60, 61 }, { 0, 240 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        device->prepareToPlay (48000.0, 480);
        const auto start = nowMs() + 1.0;     // after the preparation, whose time discards what came before
        ASSERT_TRUE (takeBlock (480, start + c.lastBlockAt).empty());

        std::vector<std::pair<juce::MidiMessage, double>> messages;

        for (size_t i = 0; i < c.arrivals.size(); ++i)
            messages.emplace_back (midiInputDeviceNote (60 + (int) i), start + c.arrivals[i]);

        feed (messages);
        const auto events = takeBlock (c.blockSamples, start + c.blockAt);

        ASSERT_EQ (events.size(), c.expectedNotes.size());

        for (size_t i = 0; i < events.size(); ++i)
        {
            EXPECT_EQ (events[i].noteNumber, c.expectedNotes[i]);
            EXPECT_NEAR (events[i].position, c.expectedPositions[i], 1);
        }

        EXPECT_TRUE (takeBlock (480, start + c.blockAt + 10).empty()) << "every message is taken once";
    }
}

TEST_F (MidiInputDeviceTest, MessagesQueuedWhileNoBlockRanDoNotComeOutAllAtOnce)
{
    // The engine stopped: 200 notes came in over two seconds, three seconds ago, and one just now.
    const auto now = nowMs();
    std::vector<std::pair<juce::MidiMessage, double>> messages;

    for (int i = 0; i < 200; ++i)
        messages.emplace_back (midiInputDeviceNote (i % 100), now - 5000.0 + i * 10.0);

    messages.emplace_back (midiInputDeviceNote (127), now - 2.0);
    feed (messages);

    juce::AudioBuffer<float> audio (0, 512);
    juce::MidiBuffer block;
    device->processBlock (audio, block);

    const auto events = eventsOf (block);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].noteNumber, 127);
    EXPECT_GT (events[0].position, 256) << "placed by its arrival near the end of the span, not at 0";
}

TEST_F (MidiInputDeviceTest, PrepareToPlayDiscardsWhatWaitsAndTakes44100ForARateOf0)
{
    feed ({ { midiInputDeviceNote (60), nowMs() }, { midiInputDeviceNote (61), nowMs() } });

    device->prepareToPlay (0.0, 512);
    const auto start = nowMs() + 1.0;
    ASSERT_TRUE (takeBlock (512, start).empty()) << "the messages from before the preparation are gone";

    // 256 samples at 44100 Hz after the last block, a message half way: it fills the end of the block.
    const auto halfBlockMs = 256 / 44.1;
    feed ({ { midiInputDeviceNote (62), start + halfBlockMs / 2 } });
    const auto events = takeBlock (512, start + halfBlockMs);

    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].noteNumber, 62);
    EXPECT_NEAR (events[0].position, 256 + 128, 1);
}

TEST_F (MidiInputDeviceTest, ADisabledDeviceTakesNothingAndDropsWhatWaits)
{
    device->prepareToPlay (48000.0, 480);
    const auto start = nowMs() + 1.0;
    feed ({ { midiInputDeviceNote (60), start } });

    device->setEnabled (false);
    EXPECT_TRUE (takeBlock (480, start + 10).empty());

    device->setEnabled (true);
    EXPECT_TRUE (takeBlock (480, start + 20).empty()) << "dropped, not kept for later";
}

TEST_F (MidiInputDeviceTest, ABurstNeverOutgrowsTheNodesBufferAndTheRestFollowsInOrder)
{
    // Long messages fill a node's MIDI buffer long before the queue is full.
    constexpr int numMessages = 300, messageSize = 100;
    const auto perBlock = AudioEngine::nodeMidiBufferBytes / AudioEngine::getMidiBufferSpace (messageSize);
    ASSERT_LT (perBlock, numMessages);

    device->prepareToPlay (48000.0, 480);
    const auto start = nowMs() + 1.0;
    ASSERT_TRUE (takeBlock (480, start).empty());

    std::vector<std::pair<juce::MidiMessage, double>> messages;

    for (int i = 0; i < numMessages; ++i)
        messages.emplace_back (sysex (messageSize, i), start + 5.0);

    feed (messages);

    int total = 0;

    for (int block = 1; total < numMessages && block < 10; ++block)
    {
        juce::MidiBuffer buffer;
        buffer.ensureSize ((size_t) AudioEngine::nodeMidiBufferBytes);
        const auto* storage = buffer.data.getRawDataPointer();

        device->processBlockAt (buffer, 480, start + block * 10.0);

        EXPECT_EQ (buffer.data.getRawDataPointer(), storage) << "block " << block << " made the buffer grow";
        EXPECT_EQ (buffer.getNumEvents(), juce::jmin (perBlock, numMessages - total)) << "block " << block;

        for (const auto metadata : buffer)
            EXPECT_EQ (indexOf (metadata), total++) << "block " << block;
    }

    EXPECT_EQ (total, numMessages);
}

// A message that completes a learn is not kept from the input's other listeners: they hear it as they
// hear every message, whether they were registered before the learn sender or after it.
TEST_F (MidiInputDeviceTest, AMessageCaughtForALearnReachesEveryListenerAndTheGraph)
{
    struct Learner  : public MidiLearnerObject
    {
        void learned (const juce::MidiMessage&, int) override {}
    };

    // The counter, like a trigger list that listened before the learn began, is heard before the sender.
    MidiLearnerSender sender;
    Learner learner;
    device->removeMidiListener (&arrived);
    device->addMidiListener (&sender);
    device->addMidiListener (&arrived);
    learner.startLearning (&sender, 12, nullptr);

    device->prepareToPlay (48000.0, 480);
    const auto start = nowMs() + 1.0;
    feed ({ { juce::MidiMessage::controllerEvent (1, 20, 1), start }, { midiInputDeviceNote (61), start + 1.0 } });

    EXPECT_FALSE (sender.isListening()) << "the learn took the controller";
    EXPECT_EQ (arrived.count.load(), 2) << "the listener heard the learned controller and the note";
    EXPECT_EQ (takeBlock (480, start + 10).size(), 2u) << "plug-ins play both";

    device->removeMidiListener (&sender);
}
