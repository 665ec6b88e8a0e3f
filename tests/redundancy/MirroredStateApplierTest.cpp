/*
 * Checks how values received from a primary are applied to a processor, to the transport and to a
 * plug-in's parameters. Each test builds a value tree with just the properties it wants, applies
 * it to a live object and reads that object back. The object is mostly kept between payloads, so
 * what a later check expects often rests on what an earlier payload left behind.
 */
#include "redundancy/MirroredStateApplier.h"
#include "engine/GraphProcessor.h"
#include "processors/FakePlugin.h"
#include "processors/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

    class MirroredStateApplierTest  : public processortest::ProcessorFixture
    {
    protected:
        // The starting name and gains differ from what an empty or zero default would give, so a
        // missing property that was applied as a default would show.
        MirroredStateApplierTest()
        {
            processor.setName ("Reverb", false);
            processor.setInputGain (0.5f, false);
            processor.setOutputGain (0.75f, false);
        }

        processortest::TestProcessor processor { getDataModule() };
    };

    // Sets only the listed properties, so a test leaves a value out of a payload by not naming it.
    juce::ValueTree payload (const juce::Identifier& type, std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        juce::ValueTree tree (type);
        for (auto& p : properties)
            tree.setProperty (p.first, p.second, nullptr);
        return tree;
    }
}

TEST_F (MirroredStateApplierTest, ProcessorStateAppliesWhatIsThereAndLeavesTheRest)
{
    MirroredStateApplier::applyProcessorState (payload ("ProcessorState", { { "id", (juce::int64) 5 },
                                                                             { "bypassed", true },
                                                                             { "outGain", 2.0 } }),
                                               processor);
    EXPECT_TRUE (processor.isBypassed());
    EXPECT_FLOAT_EQ (processor.getOutputGain(), 2.0f);
    EXPECT_FLOAT_EQ (processor.getInputGain(), 0.5f) << "a missing gain is not applied as 0";
    EXPECT_EQ (processor.getName(), "Reverb") << "a missing name is not applied as empty";
    EXPECT_TRUE (processor.isProcessingEnabled()) << "a missing flag is not applied as false";

    // Follows on from the first payload: the output gain has to stay at the 2.0 set there when it
    // is sent as not a number.
    MirroredStateApplier::applyProcessorState (payload ("ProcessorState", { { "inGain", 1.0e12 }, { "outGain", notANumber },
                                                                             { "name", "Hall" }, { "enabled", false } }),
                                               processor);
    EXPECT_FLOAT_EQ (processor.getInputGain(), 1.0e12f) << "a gain beyond the knob is set as sent";
    EXPECT_FLOAT_EQ (processor.getOutputGain(), 2.0f) << "a gain that is no number is refused";
    EXPECT_EQ (processor.getName(), "Hall");
    EXPECT_FALSE (processor.isProcessingEnabled());

    // 1.0e300 fits a double but not a float, and a plain conversion would not give a usable gain.
    // The largest float is expected instead.
    MirroredStateApplier::applyProcessorState (payload ("ProcessorState", { { "inGain", -3.0 }, { "outGain", 1.0e300 } }), processor);
    EXPECT_FLOAT_EQ (processor.getInputGain(), -3.0f) << "a negative gain is set as sent";
    EXPECT_TRUE (std::isfinite (processor.getOutputGain())) << "a gain beyond a float stays finite";
    EXPECT_FLOAT_EQ (processor.getOutputGain(), std::numeric_limits<float>::max());
}

TEST (MirroredTransportTest, TransportTakesFiniteTempiAndTheSignatureWithATempoAboveZero)
{
    GraphProcessor transport;
    transport.setTempoAndTimeSignature (3, 4, 100.0);

    struct Case { std::vector<std::pair<const char*, juce::var>> properties; double tempo; int num, den; bool playing; const char* why; };
    // The rows run in order on one transport, so each expects what the rows before it left. The
    // third refuses its signature and keeps 99/1000 from the second, and the fourth then changes
    // only the numerator, to 5/1000. Rows that take nothing repeat the tempo of the last accepted
    // one, such as 125.
    const Case cases[] = {
        { { { "tempo", 140.0 }, { "playing", true }, { "tsNum", 7 }, { "tsDen", 8 } }, 140.0, 7, 8, true, "all present" },
        { { { "tempo", 120.0 }, { "tsNum", 99 }, { "tsDen", 1000 } }, 120.0, 99, 1000, true, "a signature beyond any knob, as sent" },
        { { { "tempo", 130.0 }, { "tsNum", 0 }, { "tsDen", -4 } }, 130.0, 99, 1000, true, "a numerator and denominator below 1 refused, the tempo taken" },
        { { { "tempo", 125.0 }, { "tsNum", 5 } }, 125.0, 5, 1000, true, "a missing denominator is kept" },
        { { { "tsNum", 6 }, { "tsDen", 8 } }, 125.0, 5, 1000, true, "no tempo: the signature is not taken either" },
        { { { "tempo", 0.0 }, { "tsNum", 6 }, { "tsDen", 8 } }, 125.0, 5, 1000, true, "a tempo of 0 takes nothing" },
        { { { "tempo", notANumber }, { "tsNum", 6 }, { "tsDen", 8 } }, 125.0, 5, 1000, true, "a tempo that is no number takes nothing" },
        { { { "tempo", 1.0e9 }, { "playing", false } }, 1.0e9, 5, 1000, false, "a huge tempo taken as the primary has it, stop" },
        { { { "tempo", -20.0 }, { "tsNum", 2 }, { "tsDen", 2 } }, 1.0e9, 5, 1000, false, "a negative tempo takes nothing" },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree tree ("Transport");
        for (auto& p : c.properties)
            tree.setProperty (p.first, p.second, nullptr);

        MirroredStateApplier::applyTransport (tree, transport);
        // The tolerance grows with the tempo: about 1.4e-7 at 140, but about 1 at 1.0e9. A tempo
        // that had become not a number would fail as well, since such a comparison is false.
        EXPECT_LE (std::abs (transport.tempoBpm.load() - c.tempo), 1.0e-9 * c.tempo + 1.0e-9) << c.why;
        EXPECT_EQ (transport.timeSigNumerator.load(), c.num) << c.why;
        EXPECT_EQ (transport.timeSigDenominator.load(), c.den) << c.why;
        EXPECT_EQ (transport.playing.load(), c.playing) << c.why;
    }
}

TEST (MirroredPluginParamsTest, BlocksAreAppliedOnlyAsFarAsCountBlockAndPluginReach)
{
    struct Case { int count; int floatsInBlock; int extraBytes; int expectedApplied; const char* why; };
    // The number applied is the smallest of the announced count, the whole floats in the block and
    // the plug-in's four parameters. In the third row 2 floats and 3 extra bytes make 11 bytes,
    // which hold only 2 whole floats, although the count says 4.
    const Case cases[] = {
        { 4, 4, 0, 4, "all four" },
        { 10, 10, 0, 4, "more than the plug-in has" },
        { 4, 2, 3, 2, "short block with a partial float" },
        { 3, 4, 0, 3, "count below the block" },
    };

    for (const auto& c : cases)
    {
        // A new plug-in for each row, so that values from the row before cannot pass for ones left
        // untouched.
        containertest::FakePlugin plugin (4);
        juce::MemoryBlock block;
        for (int i = 0; i < c.floatsInBlock; ++i)
        {
            const float value = 0.1f * (float) (i + 1);
            block.append (&value, sizeof (value));
        }
        block.setSize (block.getSize() + (size_t) c.extraBytes, true);

        auto tree = payload ("PluginParams", { { "id", (juce::int64) 1 }, { "count", c.count }, { "values", block } });
        EXPECT_EQ (MirroredStateApplier::applyPluginParams (tree, plugin), c.expectedApplied) << c.why;

        for (int i = 0; i < 4; ++i)
        {
            // Parameters past the applied ones must still hold the fake plug-in's initial 0.5. The
            // four values that can be sent to them run from 0.1 to 0.4, so a value written too far
            // would be noticed.
            const auto expected = i < c.expectedApplied ? 0.1f * (float) (i + 1) : 0.5f;
            EXPECT_FLOAT_EQ (plugin.getParameters()[i]->getValue(), expected) << c.why << " parameter " << i;
        }
    }

    containertest::FakePlugin plugin (2);
    // One value to refuse and one to clamp. The refused one is not counted, hence the result of 1,
    // but it keeps its place: 9.0 still goes to the second parameter, as 1.0, and does not move up
    // to the first.
    const float odd[] = { std::numeric_limits<float>::infinity(), 9.0f };
    auto tree = payload ("PluginParams", { { "count", 2 }, { "values", juce::MemoryBlock (odd, sizeof (odd)) } });
    EXPECT_EQ (MirroredStateApplier::applyPluginParams (tree, plugin), 1);
    EXPECT_FLOAT_EQ (plugin.getParameters()[0]->getValue(), 0.5f) << "infinity is refused";
    EXPECT_FLOAT_EQ (plugin.getParameters()[1]->getValue(), 1.0f) << "clamped to the normalised range";

    EXPECT_EQ (MirroredStateApplier::applyPluginParams (payload ("PluginParams", { { "count", 2 } }), plugin), 0)
        << "no block";
    // The block alone is not enough: without a count nothing is applied, even though the block
    // holds two whole floats.
    EXPECT_EQ (MirroredStateApplier::applyPluginParams (payload ("PluginParams", { { "values", juce::MemoryBlock (odd, sizeof (odd)) } }), plugin), 0)
        << "no count";
}
