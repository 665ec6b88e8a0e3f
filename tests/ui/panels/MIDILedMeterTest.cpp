#include "MeterTestKit.h"

#include "app/AwaitTimers.h"
#include "ui/panels/MIDILedMeter.h"

#include <thread>

namespace
{
    std::unique_ptr<juce::Drawable> square (juce::Colour colour)
    {
        auto drawable = std::make_unique<juce::DrawableRectangle>();
        drawable->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f)));
        drawable->setFill (colour);
        return drawable;
    }

    struct MIDILedMeterTest  : public ::testing::Test
    {
        MIDILedMeterTest()
        {
            lamp.setImages (square (juce::Colours::red), square (juce::Colours::blue));
            lamp.setSize (10, 10);
            lamp.setSource (&source);
        }

        void blockWithMidi()       { juce::MidiBuffer midi; midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0); source.updateMidiActivity (midi); }
        void blocksWithoutMidi (int count)  { for (int i = 0; i < count; ++i) source.updateMidiActivity ({}); }

        juce::Colour centre()      { return lamp.createComponentSnapshot (lamp.getLocalBounds()).getPixelAt (5, 5); }

        MeterSource source;
        MIDILedMeter lamp;
    };
}

TEST_F (MIDILedMeterTest, LitWhileMidiArrivesThenFadesOutOverTheHoldTicks)
{
    // Nothing yet: unlit.
    lamp.update();
    EXPECT_FALSE (lamp.isActive());
    EXPECT_EQ (centre().getBlue(), 0xff);

    blockWithMidi();
    lamp.update();
    EXPECT_TRUE (lamp.isActive());
    EXPECT_EQ (lamp.getHoldCounter(), MIDILedMeter::holdTicks);
    EXPECT_EQ (centre().getRed(), 0xff);

    // Still lit within the last hundred blocks.
    blocksWithoutMidi (99);
    lamp.update();
    EXPECT_TRUE (lamp.isActive());
    EXPECT_EQ (lamp.getHoldCounter(), MIDILedMeter::holdTicks);

    // Then the lit drawing fades over the unlit one: 0.9 down to 0.2, then unlit.
    blocksWithoutMidi (1);
    int lastRed = 0x100;

    for (int hold = 9; hold >= 2; --hold)
    {
        lamp.update();
        ASSERT_FALSE (lamp.isActive());
        ASSERT_EQ (lamp.getHoldCounter(), hold);
        const auto red = (int) centre().getRed();
        EXPECT_NEAR (red, 0xff * hold / 10, 3) << "hold " << hold;
        EXPECT_LT (red, lastRed);
        lastRed = red;
    }

    lamp.update();
    EXPECT_EQ (lamp.getHoldCounter(), 1);
    EXPECT_EQ (centre(), juce::Colours::blue);

    lamp.update();
    lamp.update();
    EXPECT_EQ (lamp.getHoldCounter(), 0) << "stays at 0";

    // New MIDI lights it at once.
    blockWithMidi();
    lamp.update();
    EXPECT_EQ (centre(), juce::Colours::red);
}

TEST_F (MIDILedMeterTest, WithoutSourceATickChangesNothing)
{
    blockWithMidi();
    lamp.update();
    lamp.setSource (nullptr);

    lamp.update();
    EXPECT_TRUE (lamp.isActive());
    EXPECT_EQ (lamp.getHoldCounter(), MIDILedMeter::holdTicks);
    EXPECT_EQ (lamp.getLedRepaintArea(), juce::Rectangle<int> (0, 0, 10, 10));
}

// A lamp that is out and whose source is quiet stops its timer; the first block with MIDI, measured
// on another thread as the audio thread does, wakes it lit at once.
TEST_F (MIDILedMeterTest, AnOutLampSleepsUntilMidiWakesItLit)
{
    using velmora::test::dispatchMessagesUntil;

    blockWithMidi();
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return lamp.isActive(); }, 20000));
    blocksWithoutMidi (100);

    // It ticks through the whole fade and stops only once out.
    juce::Array<int> holdsWhileTicking;
    ASSERT_TRUE (dispatchMessagesUntil ([&]
    {
        if (lamp.isTicking())
            holdsWhileTicking.addIfNotAlreadyThere (lamp.getHoldCounter());
        else
            EXPECT_EQ (lamp.getHoldCounter(), 0);

        return ! lamp.isTicking();
    }, 20000));

    EXPECT_FALSE (lamp.isActive());
    EXPECT_TRUE (holdsWhileTicking.contains (1));
    EXPECT_EQ (centre(), juce::Colours::blue);

    // Asleep: past a tick's time it still does not tick.
    ASSERT_TRUE (velmora::test::awaitTimersDueWithin (MIDILedMeter::tickMs));
    EXPECT_FALSE (lamp.isTicking());

    std::thread ([this] { blockWithMidi(); }).join();
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return lamp.isTicking(); }, 20000));
    EXPECT_TRUE (lamp.isActive()) << "the waking tick comes at once";
    EXPECT_EQ (lamp.getHoldCounter(), MIDILedMeter::holdTicks);
    EXPECT_EQ (centre(), juce::Colours::red);
}
