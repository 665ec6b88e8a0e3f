// The chain patch command of the test connection, on the model itself: the running-program tests see
// only its answers, not the connections it makes.

#include "app/TestCommandHandler.h"
#include "engine/AudioCore.h"
#include "engine/Router.h"
#include "processors/ChainManager.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "ProjectFixture.h"
#include "AlertAnswerer.h"

using velmora::test::ProjectFixture;
using velmora::test::dispatchMessages;
using Router = AudioEngine::Router;

namespace
{
    // Sends commands straight to the handler and reads the result from the router of the same data
    // module. The two chains are kept as shared pointers, so a test can ask for their ids and view
    // positions at any time.
    struct TestCommandHandlerChainPatch  : public ProjectFixture
    {
        TestCommandHandlerChainPatch()
        {
            // A device of four inputs and two unpatched stereo chains, as the new-chain dialog makes them.
            dataModule->getAudioCore().getRouter().setHardwareChannelCounts (4, 4);

            ProcessorChain::ChainSettings settings;
            settings.name = "Band";
            settings.numChains = 2;
            settings.busLayout.inputBuses.add (juce::AudioChannelSet::stereo());
            settings.busLayout.outputBuses.add (juce::AudioChannelSet::stereo());

            auto& chains = dataModule->getProcessorManager().getChainManager();
            chains.addNewChains (settings);
            first = chains.getChains()[0];
            second = chains.getChains()[1];
            dispatchMessages();
        }

        // Sends one patch request and dispatches messages before returning, so the caller can look
        // at the connections right away. It checks that an answer came but not whether it reports
        // success, which lets the same helper send requests that are meant to change nothing.
        void patch (const juce::String& type, int chainNumber, const juce::String& action, int sourceChannel)
        {
            auto* arguments = new juce::DynamicObject();
            arguments->setProperty ("type", type);
            arguments->setProperty ("chainnr", chainNumber);
            arguments->setProperty ("action", action);
            arguments->setProperty ("sourceCh", sourceChannel);

            // The var takes a reference to the counted object, which is why the plain new above
            // needs no delete.
            const auto response = handler.process (vadozurev::e2e::Command ("ChainPatch", juce::var (arguments), "1"));
            ASSERT_TRUE (response.has_value());
            dispatchMessages();
        }

        /** The connections that leave the hardware input. */
        std::vector<Router::Connection> fromHardwareInput()
        {
            std::vector<Router::Connection> found;

            for (auto& c : dataModule->getAudioCore().getRouter().getConnections())
                if (c.sourceNodeId == Router::hardwareInputNodeId)
                    found.push_back (c);

            return found;
        }

        // Requests name a chain by this position, while connections name it by its uid. The tests
        // need both numbers for the same chain.
        static int viewOrder (const std::shared_ptr<VmProcessorBase>& chain)
        {
            return static_cast<ProcessorChain&> (*chain).getViewOrder();
        }

        TestCommandHandler handler { dataModule };
        std::shared_ptr<VmProcessorBase> first, second;
    };
}

TEST_F (TestCommandHandlerChainPatch, PatchesAHardwareInputIntoTheChainOfThatViewPositionAndRemovesItAgain)
{
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    // With equal positions the request could not tell the chains apart, and the test would prove
    // nothing about which one was chosen.
    ASSERT_NE (viewOrder (first), viewOrder (second));
    ASSERT_TRUE (fromHardwareInput().empty());
    const auto secondId = (int) second->getUid();

    patch ("hw-input", viewOrder (second), "add", 1);
    const auto added = fromHardwareInput();
    ASSERT_EQ (added.size(), 1u);
    // Source channel 1 arrives at channel 0 of the second chain: the request names the hardware
    // channel, and the chain's side starts at its first input.
    EXPECT_TRUE (added[0] == (Router::Connection { Router::hardwareInputNodeId, 1, secondId, 0 }));

    patch ("hw-input", viewOrder (second), "remove", 1);
    EXPECT_TRUE (fromHardwareInput().empty());
}

TEST_F (TestCommandHandlerChainPatch, OtherRequestsChangeNoConnection)
{
    // One above the larger position belongs to neither chain. With positions 0 and 1, for example,
    // it is 2.
    const auto unusedNumber = juce::jmax (viewOrder (first), viewOrder (second)) + 1;

    patch ("hw-input", unusedNumber, "add", 0);
    // Here the chain number is valid, so the type alone has to keep the request from making a
    // hardware input connection.
    patch ("hw-output", viewOrder (first), "add", 0);

    EXPECT_TRUE (fromHardwareInput().empty());
}

// "LoadProject" answers once the load has ended, naming the project then open; while another open
// waits on the user, it answers at once with an error and loads nothing.
TEST_F (TestCommandHandlerChainPatch, LoadProjectAnswersAfterTheLoadAndRefusesWhileAnotherOpenWaits)
{
    const auto file = save ("Stage");
    // Without unsaved changes the open below would have no reason to ask, and nothing would be
    // waiting when the second load comes.
    ASSERT_TRUE (project().changed) << "the chains of the fixture";

    auto load = [this] (const juce::File& f)
    {
        auto* arguments = new juce::DynamicObject();
        arguments->setProperty ("projectPath", f.getFullPathName());
        // The callback shares ownership of this list, so an answer that comes long after the
        // lambda has returned still has a place to go. Its size also tells an early answer from a
        // late one.
        auto answers = std::make_shared<std::vector<vadozurev::e2e::Response>>();
        EXPECT_TRUE (handler.processLater (vadozurev::e2e::Command ("LoadProject", juce::var (arguments), "1"),
                                           [answers] (vadozurev::e2e::Response r) { answers->push_back (r); }));
        return answers;
    };

    // The open project has changes: the open asks first, and meanwhile a second load is refused.
    projects().openProject (file, true);
    // A modal component shows that the question is up and the first open is still undecided.
    ASSERT_NE (juce::Component::getCurrentlyModalComponent(), nullptr);
    const auto refused = load (file);
    // No message was dispatched since the request, so this answer must have been given within the
    // call itself.
    ASSERT_EQ (refused->size(), 1u);
    EXPECT_FALSE (refused->front().isSuccess());

    // Answering "No" lets the first open go on without saving. The wait for the manager to be idle
    // comes before the next load, which would otherwise be refused as well.
    velmora::test::AlertAnswerer answer ({ "No" });
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return ! projects().isBusy(); }, 20000));
    // A single title shows that the refused load put up no question of its own.
    EXPECT_EQ (answer.titles, juce::StringArray ({ "Save Project?" }));

    const auto loaded = load (file);
    EXPECT_TRUE (loaded->empty()) << "answered when the load has ended, not before";
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([loaded] { return ! loaded->empty(); }, 20000));
    EXPECT_TRUE (loaded->front().isSuccess());
    EXPECT_EQ (loaded->front().getData()["project"].toString(), "Stage");
}
