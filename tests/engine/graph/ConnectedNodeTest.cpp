/*
 * Pins down which connections a graph node takes and what it reports about them afterwards. Nodes
 * linked into a small chain get one more connection, and the returned flag is checked together
 * with the node's whole input list, written out as text, so a refusal that still changed something
 * shows up. Some nodes also wait for others without a connection, which lets the cycle cases cover
 * links that the input list does not show. Each table case starts from a fresh chain, because an
 * accepted connection would alter the next result.
 */
#include "SummingNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace graph::test
{
namespace
{

// A node that also waits for nodes it takes nothing from, the way a graph's root waits for nodes
// whose output goes nowhere.
class WaitingNode : public SummingNode
{
public:
    using SummingNode::SummingNode;

    // What is added here reaches only callers that ask for direct input nodes; getInputs() does
    // not list it. The base call keeps the real connections visible too: without them a search for
    // cycles would miss the links made by connecting.
    void getDirectInputNodes (std::vector<Node*>& inputs) const override
    {
        SummingNode::getDirectInputNodes (inputs);

        for (auto& node : waitsFor)
            inputs.push_back (node.get());
    }

    // Shared ownership keeps the raw pointers handed out above valid for as long as an entry stays
    // here.
    std::vector<std::shared_ptr<Node>> waitsFor;
};

// a -> b -> c, audio channel 0 to 0, and w waiting for c without a connection.
struct Chain
{
    Chain()
    {
        b->addAudioConnection (a, { 0, 0 });
        c->addAudioConnection (b, { 0, 0 });
        w->waitsFor.push_back (c);
    }

    std::shared_ptr<WaitingNode> a = std::make_shared<WaitingNode> (1, 2),
                                 b = std::make_shared<WaitingNode> (2, 2),
                                 c = std::make_shared<WaitingNode> (3, 2),
                                 w = std::make_shared<WaitingNode> (4, 2);
};

// An "m" after the ID marks an input that also gives MIDI: "1m:0>0 0>1 | " is node 1 with MIDI and
// two channel pairs, "1m:| " is MIDI alone. No inputs give an empty string.
std::string describe (const std::vector<NodeInput>& inputs)
{
    std::string text;

    for (auto& input : inputs)
    {
        text += std::to_string (input.node->getNodeProperties().nodeID) + (input.connectsMidi ? "m" : "") + ":";

        for (auto& pair : input.channels)
            text += std::to_string (pair.sourceChannel) + ">" + std::to_string (pair.destChannel) + " ";

        text += "| ";
    }

    return text;
}

TEST (ConnectedNodeTest, ConnectionsAreAcceptedOrRefusedAsTheyShould)
{
    enum class Kind { audio, midi };

    struct Case
    {
        const char* name;
        // Members of Chain rather than nodes, since the chain of each case is only built inside
        // the loop.
        std::shared_ptr<WaitingNode> Chain::* to;
        std::shared_ptr<WaitingNode> Chain::* from;
        Kind kind;
        ChannelConnection pair;
        bool accepted;
        const char* inputsAfterwards;
    };

    // A pair is a duplicate only when both channels match: 0>0 is there already, yet 0>1 is taken.
    // In the wait case a would read w, w waits for c, c reads b and b reads a, which closes the
    // loop. The last case runs the other way, from a forward to w, so it closes nothing.
    const Case cases[] = {
        { "new input",                   &Chain::c, &Chain::a, Kind::audio, { 0, 1 },  true,  "2:0>0 | 1:0>1 | " },
        { "same pair again",             &Chain::b, &Chain::a, Kind::audio, { 0, 0 },  false, "1:0>0 | " },
        { "second pair of an input",     &Chain::b, &Chain::a, Kind::audio, { 1, 1 },  true,  "1:0>0 1>1 | " },
        { "crossed pair of an input",    &Chain::b, &Chain::a, Kind::audio, { 0, 1 },  true,  "1:0>0 0>1 | " },
        { "MIDI from an audio input",    &Chain::b, &Chain::a, Kind::midi,  {},        true,  "1m:0>0 | " },
        { "MIDI from a new input",       &Chain::c, &Chain::a, Kind::midi,  {},        true,  "2:0>0 | 1m:| " },
        { "own output, audio",           &Chain::b, &Chain::b, Kind::audio, { 0, 1 },  false, "1:0>0 | " },
        { "own output, MIDI",            &Chain::b, &Chain::b, Kind::midi,  {},        false, "1:0>0 | " },
        { "two-node cycle",              &Chain::a, &Chain::b, Kind::audio, { 0, 0 },  false, "" },
        { "three-node cycle, audio",     &Chain::a, &Chain::c, Kind::audio, { 1, 1 },  false, "" },
        { "three-node cycle, MIDI",      &Chain::a, &Chain::c, Kind::midi,  {},        false, "" },
        { "cycle through a wait",        &Chain::a, &Chain::w, Kind::audio, { 0, 0 },  false, "" },
        { "negative source channel",     &Chain::c, &Chain::a, Kind::audio, { -1, 0 }, false, "2:0>0 | " },
        { "negative destination",        &Chain::c, &Chain::a, Kind::audio, { 0, -1 }, false, "2:0>0 | " },
        { "channels beyond the counts",  &Chain::c, &Chain::a, Kind::audio, { 7, 9 },  true,  "2:0>0 | 1:7>9 | " },
        { "forward across two nodes",    &Chain::w, &Chain::a, Kind::audio, { 0, 0 },  true,  "1:0>0 | " },
    };

    for (auto& testCase : cases)
    {
        Chain chain;
        auto& to = chain.*(testCase.to);
        auto& from = chain.*(testCase.from);

        const auto accepted = testCase.kind == Kind::audio ? to->addAudioConnection (from, testCase.pair)
                                                           : to->addMidiConnection (from);

        EXPECT_EQ (accepted, testCase.accepted) << testCase.name;
        EXPECT_EQ (describe (to->getInputs()), testCase.inputsAfterwards) << testCase.name;
    }
}

TEST (ConnectedNodeTest, NullInputsAndRepeatedMidiConnectionsAreRefused)
{
    Chain chain;
    auto& b = chain.b;
    auto& c = chain.c;
    EXPECT_FALSE (c->addAudioConnection (nullptr, { 0, 0 }));
    EXPECT_FALSE (c->addMidiConnection (nullptr));

    // b already feeds c with audio, so MIDI joins that entry instead of adding a second one for
    // node 2.
    EXPECT_TRUE (c->addMidiConnection (b));
    EXPECT_FALSE (c->addMidiConnection (b));
    EXPECT_EQ (describe (c->getInputs()), "2m:0>0 | ");
}

TEST (ConnectedNodeTest, PropertiesFollowTheConnections)
{
    struct SilentNode : public ConnectedNode
    {
        using ConnectedNode::ConnectedNode;
        void process (ProcessContext&) noexcept override {}
    };

    Chain chain;
    SilentNode node (42);
    auto properties = node.getNodeProperties();
    EXPECT_FALSE (properties.hasAudio);
    EXPECT_FALSE (properties.hasMidi);
    EXPECT_EQ (properties.numberOfChannels, 0);
    EXPECT_EQ (properties.nodeID, 42u);

    ASSERT_TRUE (node.addMidiConnection (chain.a));
    properties = node.getNodeProperties();
    EXPECT_FALSE (properties.hasAudio);
    EXPECT_TRUE (properties.hasMidi);

    // The channel count is the highest destination plus one: 1>4 gives 5, and the later 0>2 does
    // not lower it.
    ASSERT_TRUE (node.addAudioConnection (chain.b, { 1, 4 }));
    ASSERT_TRUE (node.addAudioConnection (chain.b, { 0, 2 }));
    properties = node.getNodeProperties();
    EXPECT_TRUE (properties.hasAudio);
    EXPECT_EQ (properties.numberOfChannels, 5);
    EXPECT_EQ (properties.latencyNumSamples, 0);
}

} // namespace
} // namespace graph::test
