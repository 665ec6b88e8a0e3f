/*
 * Checks two links between a hosted plug-in and the controllers: the feedback a plug-in queues for
 * them, and the touch-and-turn target that a parameter gesture sets. The tests drive the hosted
 * instance's own parameters, so changes take the same way as those a plug-in makes itself. One
 * test queues feedback, removes the plug-in and expects the queue to stay empty. The other begins
 * gestures on and off the message thread and reads the target from the controller manager.
 */
#include <gtest/gtest.h>

#include "ChainRig.h"
#include "TestPluginTypes.h"

#include "app/DispatchMessages.h"
#include "controllers/ControllerManager.h"
#include "processors/ChainManager.h"

#include <thread>

namespace processortest
{
    class PluginControllerLinksTest  : public ProcessorFixture
    {
    protected:
        // A failed ASSERT leaves a test early, so plug-ins still in the manager are removed here.
        // The loop ends only because removeProcessor shortens the list.
        void TearDown() override
        {
            while (! manager().getPlugins().isEmpty())
                manager().removeProcessor (manager().getPlugins().getLast());
        }

        ProcessorManager& manager()                 { return getDataModule().getProcessorManager(); }
        ControllerManager& controllers()            { return getDataModule().getControllerManager(); }
    };

    // Removing a plug-in drops the controller feedback it had queued, and whatever it reports later
    // (its plug-in's parameters, its own controls) is no longer queued: however it was removed.
    TEST_F (PluginControllerLinksTest, ARemovedPluginSendsNoMoreFeedback)
    {
        auto gain = addKnownTestPlugin (getDataModule(), "VelmoraTestGain");
        ASSERT_NE (gain, nullptr) << "the in-tree test plug-ins are not built";

        ChainRig rig (getDataModule());

        struct Case
        {
            const char* what;
            std::function<std::shared_ptr<PluginContainer>()> create;
            std::function<void (std::shared_ptr<PluginContainer>)> remove;
        };

        // The functions capture gain and rig by reference, so both must outlive the loop below.
        const Case cases[] =
        {
            { "a free plug-in, by the manager",
              [&] { return manager().createPlugin (*gain, 0, nullptr, false); },
              [&] (std::shared_ptr<PluginContainer> p) { manager().removeProcessor (p); } },
            { "a plug-in of a chain, by the manager",
              [&] { auto p = manager().createPlugin (*gain, 0, rig.chain.get(), false); rig.chain->addProcessor (p, -1); return p; },
              [&] (std::shared_ptr<PluginContainer> p) { manager().removeProcessor (p); } },
            { "a plug-in of a chain, by the chain",
              [&] { auto p = manager().createPlugin (*gain, 0, rig.chain.get(), false); rig.chain->addProcessor (p, -1); return p; },
              [&] (std::shared_ptr<PluginContainer> p) { rig.chain->removeProcessor (p); } },
        };

        for (const auto& c : cases)
        {
            auto plugin = c.create();
            ASSERT_NE (plugin, nullptr) << c.what;
            auto* parameter = plugin->getHostedInstance()->getParameters().getFirst();

            parameter->setValueNotifyingHost (0.2f);
            plugin->setOutputGain (0.5f, true);
            // Proves that there is something to drop. Without it, the zero after the removal would
            // also hold for a plug-in that had queued nothing.
            ASSERT_GE (plugin->getNumPendingUpdates(), 2) << c.what;

            c.remove (plugin);
            EXPECT_EQ (plugin->getNumPendingUpdates(), 0) << c.what;

            // The values differ from those set before (0.7 after 0.2, 2.0 after 0.5), so these are
            // real changes. The local shared_ptr keeps the container alive while they are made.
            parameter->setValueNotifyingHost (0.7f);
            plugin->setOutputGain (2.0f, true);
            plugin->sendUpdateToControlls (0, 0.5f);
            EXPECT_EQ (plugin->getNumPendingUpdates(), 0) << c.what;

            // Taken out of its chain only, it is still the manager's.
            manager().removeProcessor (plugin);
        }
    }

    // A parameter gesture that the hosted plug-in begins makes that parameter the touch-and-turn
    // target, also when the plug-in begins it off the message thread.
    TEST_F (PluginControllerLinksTest, AParameterGestureMakesTheTouchAndTurnTarget)
    {
        auto gain = addKnownTestPlugin (getDataModule(), "VelmoraTestGain");
        ASSERT_NE (gain, nullptr) << "the in-tree test plug-ins are not built";

        auto plugin = manager().createPlugin (*gain, 0, nullptr, false);
        ASSERT_NE (plugin, nullptr);
        const auto& parameters = plugin->getHostedInstance()->getParameters();
        ASSERT_GE (parameters.size(), 2);

        // The target outlasts the gesture: it is read after endChangeGesture and must still name
        // parameter 1.
        parameters[1]->beginChangeGesture();
        parameters[1]->endChangeGesture();
        EXPECT_EQ (controllers().getTouchAndTurnTarget(), static_cast<VmControllable*> (plugin.get()));
        EXPECT_EQ (controllers().getTouchAndTurnTargetParameterId(), 1);

        // The thread uses parameter 0, so that the id tells this gesture from the one before. It
        // is joined before the checks, which rules out that it simply has not run yet.
        std::thread pluginThread ([&parameters]
        {
            parameters[0]->beginChangeGesture();
            parameters[0]->endChangeGesture();
        });
        pluginThread.join();
        EXPECT_EQ (controllers().getTouchAndTurnTargetParameterId(), 1) << "handed to the message thread";

        // Nothing has dispatched messages since the gesture, so the id changes from 1 to 0 only in
        // here. The result can be ignored because the expectations below read the same state.
        velmora::test::dispatchMessagesUntil ([this] { return controllers().getTouchAndTurnTargetParameterId() == 0; }, 20000);
        EXPECT_EQ (controllers().getTouchAndTurnTarget(), static_cast<VmControllable*> (plugin.get()));
        EXPECT_EQ (controllers().getTouchAndTurnTargetParameterId(), 0);

        // The target is held weakly: it goes with the plug-in.
        juce::String error;
        // Created without the manager, so that no plug-in list shares ownership and the reset
        // below destroys the container.
        auto instance = getDataModule().getPluginTypeManager().createPluginInstance (*gain, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
        auto unlisted = std::make_shared<PluginContainer> (getDataModule(), std::move (instance));
        unlisted->getHostedInstance()->getParameters()[1]->beginChangeGesture();
        EXPECT_EQ (controllers().getTouchAndTurnTarget(), static_cast<VmControllable*> (unlisted.get()));

        unlisted.reset();
        EXPECT_EQ (controllers().getTouchAndTurnTarget(), nullptr);
    }
}
