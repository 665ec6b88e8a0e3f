/*
 * Saves a project whose chains were reordered, opens it in the program's windows and checks the
 * main window's patch grid. Both label areas must list the chains by view order, the row lookup
 * must agree with that list, and the hardware node must match the router's hardware input.
 */
#include "app/ProjectFixture.h"

#include "engine/AudioCore.h"
#include "engine/Router.h"
#include "processors/ChainManager.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "ui/views/PatchGridView.h"

using velmora::test::ProjectWithWindowsFixture;
using velmora::test::deliverPendingMessages;

namespace
{
    struct PatchGridProjectLoadTest  : public ProjectWithWindowsFixture
    {
        std::shared_ptr<ProcessorChain> addChain (const juce::String& name)
        {
            auto chain = chains().addChain (name, false, {}, false, nullptr);
            ProcessorChain::ChainSettings settings;
            settings.name = name;
            settings.busLayout.inputBuses.add (juce::AudioChannelSet::stereo());
            settings.busLayout.outputBuses.add (juce::AudioChannelSet::stereo());
            chain->applyChainSettings (settings, false, false);
            return chain;
        }

        ChainManager& chains()  { return dataModule->getProcessorManager().getChainManager(); }

        // Keeps the order of the area's nodes. The cast drops nodes whose processor is not a
        // chain, such as the hardware ones.
        juce::StringArray chainRowsOf (PatchGridLabelArea& area)
        {
            juce::StringArray names;

            for (auto* node : area.getNodes())
                if (auto* chain = dynamic_cast<ProcessorChain*> (node->getProcessor()))
                    names.add (chain->getName());

            return names;
        }
    };
}

TEST_F (PatchGridProjectLoadTest, AfterALoadTheChainsStandInTheirViewOrderAndTheHardwareNodesFitTheDevice)
{
    auto first = addChain ("First");
    auto second = addChain ("Second");
    auto third = addChain ("Third");

    // Reordered as the navigator does it: the chains' creation order is no longer their view order.
    first->setViewOrder (2);
    // First and Third swap ends while Second stays between them, so creation order and view order
    // differ and the expected list cannot arise from creation order.
    third->setViewOrder (0);
    const auto file = save ("Reordered");

    ASSERT_TRUE (openProject (file, false));
    // The view may be read only after the messages caused by the load have been handled.
    deliverPendingMessages();

    auto& grid = main->getPatchGridView();
    const juce::StringArray expected { "Third", "Second", "First" };
    EXPECT_EQ (chainRowsOf (grid.getSourceArea()), expected);
    EXPECT_EQ (chainRowsOf (grid.getDestinationArea()), expected);

    // The rows below the hardware and engine nodes follow that order.
    int channel = -1;
    // Hardware rows are taken from the node's height, so the sum suits any device; 16 audio-cue
    // channels and 2 listen bus channels follow. Two hardware inputs would give row 20.
    const auto firstChainRow = grid.getSourceArea().getHardwareNode()->getHeight() / PatchGridNode::cellSize + 16 + 2;
    const auto node = grid.getSourceArea().getNodeAndChannelAt (firstChainRow, &channel);
    // A chain's node id is its processor id, so the row leads back to the chain itself.
    auto* shown = dataModule->getProcessorManager().getProcessorById ((juce::uint32) node).get();
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getName(), "Third");
    EXPECT_EQ (channel, 0);

    // The hardware nodes read the device's channels again.
    auto& hardware = *grid.getSourceArea().getHardwareNode();
    EXPECT_EQ (hardware.getBusesLayout(), dataModule->getAudioCore().getRouter().getHardwareInput()->getBusesLayout());
}
