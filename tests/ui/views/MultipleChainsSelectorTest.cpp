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

        int indexOfNode (int nodeId)
        {
            const auto& nodes = router().getNodes();

            for (int i = 0; i < nodes.size(); ++i)
                if (nodes[i]->nodeId == nodeId)
                    return i;

            return -1;
        }

        /** The routing menu the selector shows for its first input or output. */
        juce::PopupMenu patchMenu (bool isInput)
        {
            juce::PopupMenu menu;
            router().fillAudioConnectionMenu (menu, 0, 0, isInput, nullptr, false);
            return menu;
        }

        static juce::String labelText (MultipleChainsSelector& selector, const juce::String& name)
        {
            for (auto* child : selector.getChildren())
                if (child->getName() == name)
                    return static_cast<juce::Label*> (child)->getText();

            return "(missing)";
        }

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
// item's own text, also for a processor's channel; "Not Connected" and ids past the node list name no node.
TEST_F (MultipleChainsSelectorTest, AChosenMenuItemSetsTheNodeChannelAndText)
{
    auto feed = processortest::addStereoChain (getDataModule().getProcessorManager().getChainManager(), "Feed");
    const auto feedId = (int) feed->getUid();
    const auto feedIndex = indexOfNode (feedId);
    ASSERT_GE (feedIndex, 0);

    MultipleChainsSelector selector (&getDataModule());

    for (const auto isInput : { true, false })
    {
        const auto label = isInput ? "labelInput" : "labelOutput";
        const auto menu = patchMenu (isInput);
        const auto itemId = RoutingMenus::getAudioItemId (feedIndex, 1);

        selector.choosePatchItem (isInput, menu, itemId);
        auto settings = applied (selector);
        EXPECT_EQ (isInput ? settings.inputNodeId : settings.outputNodeId, feedId);
        EXPECT_EQ (isInput ? settings.firstInputChannel : settings.firstOutputChannel, 1);
        EXPECT_EQ (labelText (selector, label), juce::String ("Feed") + (isInput ? " Output " : " Input ") + "02") << label;

        selector.choosePatchItem (isInput, menu, RoutingMenus::notConnectedItemId);
        settings = applied (selector);
        EXPECT_EQ (isInput ? settings.inputNodeId : settings.outputNodeId, 0);
        EXPECT_EQ (isInput ? settings.firstInputChannel : settings.firstOutputChannel, 0);
        EXPECT_EQ (labelText (selector, label), "Not Selected");

        // Node places far past the list, also those of 160 and above, decode the same way and name no node.
        for (const auto index : { router().getNodes().size(), 159, 160, 300 })
        {
            selector.choosePatchItem (isInput, menu, RoutingMenus::getAudioItemId (index, 3));
            settings = applied (selector);
            EXPECT_EQ (isInput ? settings.inputNodeId : settings.outputNodeId, 0) << index;
            EXPECT_EQ (isInput ? settings.firstInputChannel : settings.firstOutputChannel, 3) << index;
        }
    }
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

    ASSERT_TRUE (count != nullptr && group != nullptr && timeAlign != nullptr);

    auto settings = applied (selector);
    EXPECT_EQ (settings.numChains, 1);
    EXPECT_EQ (settings.firstInputChannel, -1);
    EXPECT_EQ (settings.firstOutputChannel, -1);
    EXPECT_EQ (settings.delayMode, ProcessorChain::delayManual) << "left as the opener gave it";

    count->setValue (4.0);
    group->setValue (7.0);
    EXPECT_EQ (applied (selector).delayMode, ProcessorChain::delayManual);

    timeAlign->setToggleState (true, juce::dontSendNotification);
    settings = applied (selector);
    EXPECT_EQ (settings.numChains, 4);
    EXPECT_EQ (settings.delayGroup, 7);
    EXPECT_EQ (settings.delayMode, ProcessorChain::delayAutomatic);
}
