#include "redundancy/ProjectMirrorModel.h"
#include "app/MirroringIDs.h"
#include "app/ProjectFixture.h"
#include "engine/AudioCore.h"
#include "engine/EngineTestProcessor.h"
#include "engine/GraphProcessor.h"
#include "engine/PatchContainer.h"
#include "engine/Router.h"
#include "processors/ChainRig.h"
#include "processors/PluginContainer.h"
#include "processors/TestPluginTypes.h"

#include <gtest/gtest.h>

#include <limits>

using velmora::test::dispatchMessagesUntil;

// Named, so that its helpers meet no others when test files are compiled together.
namespace mirroredroutingtest
{
    constexpr int mirroredRoutingWaitMs = 20000;
    constexpr int midi = AudioEngine::Router::midiChannelIndex;

    using Router = AudioEngine::Router;

    SessionSyncer::Config loopback (int port)
    {
        SessionSyncer::Config config;
        config.port = port;
        config.bindAddress = "127.0.0.1";
        return config;
    }

    /** A connection between two nodes as text, for comparing router states. */
    struct Link
    {
        juce::uint32 from;
        int fromChannel;
        juce::uint32 to;
        int toChannel;

        juce::String text() const
        {
            return juce::String (from) + ":" + juce::String (fromChannel) + ">" + juce::String (to) + ":" + juce::String (toChannel);
        }
    };

    /**
        This program as a backup: its link's end and its model are the program's own. The primary's end
        is a link on loopback that sends what the test queues. Both ends live in this one program, so the
        primary's model hears no change (it is not attached) and every message a test sends is followed
        by a transport with a tempo of its own: when the backup's tempo shows it, the message before it
        has been applied.
    */
    struct MirroredRoutingAndParamsTest : public velmora::test::ProjectFixture
    {
        void SetUp() override
        {
            primary.setActive (true);
            primary.startServer (juce::IPAddress ("127.0.0.1"));
            backup = std::make_unique<SessionSyncer> (backupModel, loopback (primary.getListeningPort()));
            backup->setActive (true);
            backup->connectAsBackup ("127.0.0.1");

            // The first full project replaces the backup's: the processors come after it.
            ASSERT_TRUE (dispatchMessagesUntil ([this] { return primary.isConnected() && backup->isConnected(); },
                                                mirroredRoutingWaitMs));
            ASSERT_TRUE (send ({}));

            gainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");
            ASSERT_NE (gainType, nullptr) << "the in-tree test plug-ins are not built";
            plugin = dataModule->getProcessorManager().createPlugin (*gainType, 0, nullptr, false);
            ASSERT_NE (plugin, nullptr);

            for (auto* name : { "A", "B", "C", "D" })
                chains.push_back (processortest::addStereoChain (dataModule->getProcessorManager().getChainManager(), name));
        }

        void TearDown() override
        {
            if (plugin != nullptr)
                dataModule->getProcessorManager().removeProcessor (plugin);

            for (auto& chain : chains)
                dataModule->getProcessorManager().getChainManager().removeChain (chain);

            backup = nullptr;
        }

        /** Sends the payload (none: only the marking transport) from the primary and waits until the
            backup has applied it. */
        bool send (const juce::ValueTree& payload, const juce::String& key = {})
        {
            if (payload.isValid())
                primary.queueMessage (payload.getType(), key, payload);

            const auto marker = 60.0 + ++numSent;
            juce::ValueTree transport (MirroringIDs::transport);
            transport.setProperty ("tempo", marker, nullptr);
            primary.queueMessage (MirroringIDs::transport, {}, transport);
            primary.flushPending();

            return dispatchMessagesUntil ([this, marker] { return graph().tempoBpm.load() == marker; }, mirroredRoutingWaitMs);
        }

        GraphProcessor& graph()     { return dataModule->getAudioCore().getGraphProcessor(); }
        Router& router()            { return dataModule->getAudioCore().getRouter(); }
        juce::uint32 node (int i)   { return chains[(size_t) i]->getUid(); }

        void connect (const Link& link)
        {
            ASSERT_TRUE (router().addConnection ((int) link.from, (int) link.to, link.fromChannel, link.toChannel, false))
                << link.text();
        }

        /** The router's connections as sorted texts. */
        juce::StringArray connections()
        {
            juce::StringArray texts;

            for (const auto& c : router().getConnections())
                texts.add (Link { (juce::uint32) c.sourceNodeId, c.sourceChannel, (juce::uint32) c.destNodeId, c.destChannel }.text());

            texts.sort (false);
            return texts;
        }

        std::vector<float> parameterValues()
        {
            std::vector<float> values;

            for (auto* parameter : plugin->getHostedInstance()->getParameters())
                values.push_back (parameter->getValue());

            return values;
        }

        int numParameters()         { return plugin->getHostedInstance()->getParameters().size(); }

        velmora::test::LogCapture log;
        ProjectMirrorModel primaryModel { *dataModule }, backupModel { *dataModule };
        SessionSyncer primary { primaryModel, loopback (0) };
        std::unique_ptr<SessionSyncer> backup;
        std::unique_ptr<juce::PluginDescription> gainType;
        std::shared_ptr<PluginContainer> plugin;
        std::vector<std::shared_ptr<ProcessorChain>> chains;
        int numSent = 0;
    };

    /** A "Routing" payload as the primary writes it: the patches it is given, each child only when
        asked for. */
    juce::ValueTree routing (const std::vector<Link>* audio, const std::vector<Link>* midiLinks)
    {
        juce::ValueTree payload (MirroringIDs::routing);

        auto append = [&payload] (const juce::Identifier& type, const std::vector<Link>& links)
        {
            PatchContainer patch;

            for (const auto& link : links)
            {
                auto* output = patch.findOutput (link.from, link.fromChannel);
                (output != nullptr ? *output : patch.appendOutput (link.from, link.fromChannel)).appendPoint (link.to, link.toChannel);
            }

            juce::ValueTree tree (type);
            patch.writeToValueTree (tree);
            payload.appendChild (tree, nullptr);
        };

        if (audio != nullptr)
            append (MirroringIDs::audioPatch, *audio);

        if (midiLinks != nullptr)
            append (MirroringIDs::midiPatch, *midiLinks);

        return payload;
    }

    /** A "PluginParams" payload: the id, the announced count and a block of the given floats, with extra
        bytes that make no whole float. */
    juce::ValueTree pluginParams (const juce::var& id, const juce::var& count, std::vector<float> values, size_t extraBytes = 0)
    {
        juce::ValueTree payload (MirroringIDs::pluginParams);
        payload.setProperty ("id", id, nullptr);

        if (! count.isVoid())
            payload.setProperty ("count", count, nullptr);

        if (! values.empty() || extraBytes > 0)
        {
            juce::MemoryBlock block (values.data(), values.size() * sizeof (float));
            block.setSize (block.getSize() + extraBytes, true);
            payload.setProperty ("values", block, nullptr);
        }

        return payload;
    }

    // Each message kind the backup takes from its primary, with what it must change there, and the messages
    // it cannot apply: the backup keeps what it had and writes nothing of them to the log. Every routing,
    // one without patches too, is applied with one change message of the router. Before every row the
    // backup has A's two audio outputs and its MIDI going to C, isolated D feeding C, and every plug-in
    // parameter at 0.
    TEST_F (MirroredRoutingAndParamsTest, TheBackupTakesRoutingAndParametersAndKeepsWhatItCannotApplyWithoutALogLine)
    {
        const auto a = node (0), b = node (1), c = node (2), d = node (3);
        const auto n = numParameters();
        ASSERT_GE (n, 2);
        const std::vector<float> allOnes ((size_t) n, 1.0f), allZeros ((size_t) n, 0.0f);

        const std::vector<Link> aToB { { a, 0, b, 0 } }, aMidiToB { { a, midi, b, midi } },
                                isolatedAround { { d, 0, b, 0 }, { a, 0, d, 0 } };

        auto onlyFirst = allZeros;
        onlyFirst[0] = 1.0f;

        struct Row
        {
            const char* what;
            juce::ValueTree payload;
            std::vector<Link> added, removed;
            std::vector<float> parameters;
            int routerChanges;
        };

        const Row rows[] = {
            { "a routing replaces the connections of the outputs it lists and only those",
              routing (&aToB, &aMidiToB), { { a, 0, b, 0 }, { a, midi, b, midi } }, { { a, 0, c, 0 }, { a, midi, c, midi } }, allZeros, 1 },
            { "a routing without its MIDI patch leaves the MIDI connections",
              routing (&aToB, nullptr), { { a, 0, b, 0 } }, { { a, 0, c, 0 } }, allZeros, 1 },
            { "an isolated processor keeps its connections, and none is made to it",
              routing (&isolatedAround, nullptr), {}, { { a, 0, c, 0 } }, allZeros, 1 },
            { "parameters take the values in order",
              pluginParams ((juce::int64) plugin->getUid(), n, allOnes), {}, {}, allOnes, 0 },
            { "a count above the plug-in's parameters sets those it has",
              pluginParams ((juce::int64) plugin->getUid(), n + 3, std::vector<float> ((size_t) n + 3, 1.0f)), {}, {}, allOnes, 0 },
            { "a block shorter than its count sets the whole floats it holds",
              pluginParams ((juce::int64) plugin->getUid(), n, { 1.0f }, 3), {}, {}, onlyFirst, 0 },
            { "parameters of a plug-in the backup lacks",
              pluginParams ((juce::int64) 424242, n, allOnes), {}, {}, allZeros, 0 },
            { "parameters under an id that is no number",
              pluginParams ("Gain", n, allOnes), {}, {}, allZeros, 0 },
            { "parameters without their values",
              pluginParams ((juce::int64) plugin->getUid(), n, {}), {}, {}, allZeros, 0 },
            { "the state of a processor the backup lacks",
              juce::ValueTree (MirroringIDs::processorState, { { "id", (juce::int64) 424242 }, { "bypassed", true } }), {}, {}, allZeros, 0 },
            { "a routing that holds neither patch changes no connection",
              juce::ValueTree (MirroringIDs::routing), {}, {}, allZeros, 1 },
        };

        velmora::test::ChangeCounter routerChanges (router());

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.what);

            const auto existing = router().getConnections();

            for (const auto& c : existing)
                router().removeConnection (c, false);

            chains[3]->setIsolated (false, false);

            for (const auto& link : { Link { a, 0, c, 0 }, Link { a, 1, c, 1 }, Link { a, midi, c, midi }, Link { d, 0, c, 0 } })
                connect (link);

            chains[3]->setIsolated (true, false);

            for (auto* parameter : plugin->getHostedInstance()->getParameters())
                parameter->setValue (0.0f);

            auto expected = connections();

            for (const auto& link : row.removed)
                expected.removeString (link.text());

            for (const auto& link : row.added)
                expected.add (link.text());

            expected.sort (false);
            log.take();
            routerChanges.take();

            ASSERT_TRUE (send (row.payload, row.payload.hasType (MirroringIDs::pluginParams) ? "1" : juce::String()));

            EXPECT_EQ (connections().joinIntoString (" "), expected.joinIntoString (" "));
            EXPECT_EQ (parameterValues(), row.parameters);
            EXPECT_EQ (routerChanges.take(), row.routerChanges);

            const auto lines = log.take().joinIntoString ("\n");
            EXPECT_FALSE (lines.contains ("Mirroring") || lines.contains ("ignored")) << lines;
        }
    }

    // Gains and the time signature arrive as the primary holds them, also beyond what a knob or field
    // offers; the signature comes only with a tempo above 0.
    TEST_F (MirroredRoutingAndParamsTest, TheBackupTakesGainsAndTheTimeSignatureAsSent)
    {
        const auto id = (juce::int64) plugin->getUid();

        ASSERT_TRUE (send (juce::ValueTree (MirroringIDs::processorState, { { "id", id }, { "inGain", 6.0 }, { "outGain", -0.5 } }), "1"));
        EXPECT_FLOAT_EQ (plugin->getInputGain(), 6.0f);
        EXPECT_FLOAT_EQ (plugin->getOutputGain(), -0.5f);

        ASSERT_TRUE (send (juce::ValueTree (MirroringIDs::processorState, { { "id", id }, { "inGain", std::numeric_limits<double>::infinity() } }), "1"));
        EXPECT_FLOAT_EQ (plugin->getInputGain(), 6.0f) << "a gain that is no finite number is refused";

        struct Case { double tempo; int num, den; int expectedNum, expectedDen; const char* why; };
        const Case cases[] = {
            { 90.0, 17, 128, 17, 128, "beyond 64, as sent" },
            { 91.0, 0, 4, 17, 4, "a numerator below 1 is refused" },
            { 0.0, 3, 8, 17, 4, "a tempo of 0 takes no signature" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.why);
            // Sent on its own: the marking transport that follows would replace it in the queue.
            primary.queueMessage (MirroringIDs::transport, {}, juce::ValueTree (MirroringIDs::transport, { { "tempo", c.tempo }, { "playing", false },
                                                                                                            { "tsNum", c.num }, { "tsDen", c.den } }));
            primary.flushPending();
            ASSERT_TRUE (send ({}));
            EXPECT_EQ (graph().timeSigNumerator.load(), c.expectedNum);
            EXPECT_EQ (graph().timeSigDenominator.load(), c.expectedDen);
        }
    }
}
