/*
 * Drives a MultipleChainsSelector through its calls and child components, then reads the outcome
 * from a ChainSettings object and the label texts. The first test builds a menu item id from a
 * node's place in the router's list and a channel, hands it to choosePatchItem and applies the
 * selector to fresh settings. The second does the same with the sliders and the toggle. Chains and
 * virtual channels belong to the data module, not to the selector, so they are removed separately.
 */
#include <gtest/gtest.h>

#include "processors/ChainRig.h"
#include "processors/TestProcessor.h"
#include "engine/AudioCore.h"
#include "engine/Node.h"
#include "engine/Router.h"
#include "engine/RoutingMenus.h"
#include "ui/views/MultipleChainsSelector.h"

using AudioEngine::RoutingMenus;

namespace
{
    class MultipleChainsSelectorTest  : public processortest::ProcessorFixture
    {
    protected:
        void TearDown() override   { getDataModule().getProcessorManager().getChainManager().removeAllChains(); }

        AudioEngine::Router& router()     { return getDataModule().getAudioCore().getRouter(); }

        // Gives the place in the router's list that getAudioItemId needs, or -1 for an unknown id.
        // The place holds good only while no node is added or removed.
        int indexOfNode (int nodeId)
        {
            const auto& nodes = router().getNodes();

            for (int i = 0; i < nodes.size(); ++i)
                if (nodes[i]->nodeId == nodeId)
                    return i;

            return -1;
        }

        // The cast is unchecked, so the name must be that of a label. "(missing)" differs from
        // both the empty text and "Not Selected", so an absent label cannot pass for either.
        static juce::String labelText (MultipleChainsSelector& selector, const juce::String& name)
        {
            for (auto* child : selector.getChildren())
                if (child->getName() == name)
                    return static_cast<juce::Label*> (child)->getText();

            return "(missing)";
        }

        // Starts from new settings on each call, so nothing carries over from an earlier choice.
        // The manual delay mode is set first to show whether applyTo leaves it alone.
        static ProcessorChain::ChainSettings applied (const MultipleChainsSelector& selector)
        {
            ProcessorChain::ChainSettings settings;
            settings.delayMode = ProcessorChain::delayManual;
            selector.applyTo (settings);
            return settings;
        }
    };
}

// A chosen item names the node at its place in the router's list and its channel; the label shows the
// label of the hardware channel of that number, empty past the hardware channels, also for a
// processor's channel; "Not Connected" and ids past the node list name no node.
TEST_F (MultipleChainsSelectorTest, AChosenMenuItemSetsTheNodeChannelAndTheHardwareLabel)
{
    auto feed = processortest::addStereoChain (getDataModule().getProcessorManager().getChainManager(), "Feed");
    // The chain's uid serves as its node id in the router, which counts in int.
    const auto feedId = (int) feed->getUid();

    // Without a device, virtual channels are the hardware channels; each has a label of its own.
    auto& core = getDataModule().getAudioCore();
    core.addVirtualInput();
    core.addVirtualInput();
    core.addVirtualOutput();
    core.inputLabels.set (1, "Snare");
    core.updateChannelNames();

    MultipleChainsSelector selector (&getDataModule());

    struct Case { bool isInput; int nodeId; int channel; const char* text; };

    // With two virtual inputs, channels 0 and 1 have labels and 2 has none; with one virtual
    // output, channel 1 is already past the end.
    const Case cases[] = {
        { true,  feedId,                                      1, "Snare" },
        { true,  AudioEngine::Router::hardwareInputNodeId,    1, "Snare" },
        { true,  feedId,                                      0, "Virtual 1" },
        { true,  AudioEngine::Router::hardwareInputNodeId,    2, "" },      // past the hardware inputs
        { false, feedId,                                      0, "Virtual 1" },
        { false, AudioEngine::Router::hardwareOutputNodeId,   0, "Virtual 1" },
        { false, feedId,                                      1, "" },
    };

    for (const auto& c : cases)
    {
        const auto label = c.isInput ? "labelInput" : "labelOutput";
        const auto shown = juce::String (label) + " node " + juce::String (c.nodeId) + " channel " + juce::String (c.channel);
        const auto index = indexOfNode (c.nodeId);
        // Stops here on -1, which would otherwise go into the item id as a place.
        ASSERT_GE (index, 0) << shown;

        selector.choosePatchItem (c.isInput, RoutingMenus::getAudioItemId (index, c.channel));
        auto settings = applied (selector);
        EXPECT_EQ (c.isInput ? settings.inputNodeId : settings.outputNodeId, c.nodeId) << shown;
        EXPECT_EQ (c.isInput ? settings.firstInputChannel : settings.firstOutputChannel, c.channel) << shown;
        EXPECT_EQ (labelText (selector, label), c.text) << shown;

        // Choosing no connection resets both the node and the channel to 0, so the next case
        // starts without the values of this one.
        selector.choosePatchItem (c.isInput, RoutingMenus::notConnectedItemId);
        settings = applied (selector);
        EXPECT_EQ (c.isInput ? settings.inputNodeId : settings.outputNodeId, 0) << shown;
        EXPECT_EQ (c.isInput ? settings.firstInputChannel : settings.firstOutputChannel, 0) << shown;
        EXPECT_EQ (labelText (selector, label), "Not Selected") << shown;
    }

    // Node places far past the list, also those of 160 and above, decode the same way and name no node.
    for (const auto isInput : { true, false })
    {
        // The list's size is the first place past its end. The node becomes 0, yet channel 3 is
        // kept, and the label is empty because 3 lies past the virtual inputs and outputs alike.
        for (const auto index : { router().getNodes().size(), 159, 160, 300 })
        {
            selector.choosePatchItem (isInput, RoutingMenus::getAudioItemId (index, 3));
            const auto settings = applied (selector);
            EXPECT_EQ (isInput ? settings.inputNodeId : settings.outputNodeId, 0) << index;
            EXPECT_EQ (isInput ? settings.firstInputChannel : settings.firstOutputChannel, 3) << index;
            EXPECT_EQ (labelText (selector, isInput ? "labelInput" : "labelOutput"), "") << index;
        }
    }

    // TearDown removes chains but not virtual channels, so they are cleared here.
    core.clearVirtualInputs();
    core.clearVirtualOutputs();
}

// The count, the group and the delay mode, which only the time-align toggle changes.
TEST_F (MultipleChainsSelectorTest, AppliesCountGroupAndTimeAlignment)
{
    MultipleChainsSelector selector (&getDataModule());
    juce::Slider* count = nullptr;
    juce::Slider* group = nullptr;
    juce::ToggleButton* timeAlign = nullptr;

    for (auto* child : selector.getChildren())
    {
        if (child->getName() == "chainCountSlider")  count = dynamic_cast<juce::Slider*> (child);
        if (child->getName() == "groupIdSlider")     group = dynamic_cast<juce::Slider*> (child);
        if (child->getName() == "buttonTimeAlign")   timeAlign = dynamic_cast<juce::ToggleButton*> (child);
    }

    // A null pointer means that a child is absent or of another type; the test must end before it
    // is used.
    ASSERT_TRUE (count != nullptr && group != nullptr && timeAlign != nullptr);

    // Before any choice both channels are -1, unlike the 0 that "Not Connected" gives.
    auto settings = applied (selector);
    EXPECT_EQ (settings.numChains, 1);
    EXPECT_EQ (settings.firstInputChannel, -1);
    EXPECT_EQ (settings.firstOutputChannel, -1);
    EXPECT_EQ (settings.delayMode, ProcessorChain::delayManual) << "left as the opener gave it";

    count->setValue (4.0);
    group->setValue (7.0);
    EXPECT_EQ (applied (selector).delayMode, ProcessorChain::delayManual);

    // No listener is notified, so the new mode has to come from the button's state when the
    // settings are applied.
    timeAlign->setToggleState (true, juce::dontSendNotification);
    settings = applied (selector);
    EXPECT_EQ (settings.numChains, 4);
    EXPECT_EQ (settings.delayGroup, 7);
    EXPECT_EQ (settings.delayMode, ProcessorChain::delayAutomatic);
}
