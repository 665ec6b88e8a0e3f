// The default keys of every command the program registers, as the command table gives them. Ctrl+U is
// the one key that two commands share: the global snapshot's update and the selected plug-in's snapshot
// update. A press of it runs the global snapshot's, whose mapping the manager learnt first.

#include "MainComponentFixture.h"

#include "ui/plugins/PluginWindowManager.h"

#include <map>

namespace
{
    /** The ids of the commands the manager invokes. */
    struct InvokedCommands  : public juce::ApplicationCommandManagerListener
    {
        void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo& info) override
        {
            ids.add (info.commandID);
        }

        void applicationCommandListChanged() override {}

        juce::Array<juce::CommandID> ids;
    };

    struct DefaultKeysTest  : public velmora::test::MainComponentFixture
    {
        /** For each key bound to more than one command, the short names of those commands in the order
            the manager holds them. */
        std::map<juce::String, juce::StringArray> sharedKeys()
        {
            auto& mappings = *commands.getKeyMappings();
            std::map<juce::String, juce::StringArray> commandsOfKey;

            for (int i = 0; i < commands.getNumCommands(); ++i)
            {
                const auto* info = commands.getCommandForIndex (i);

                for (const auto& key : mappings.getKeyPressesAssignedToCommand (info->commandID))
                    commandsOfKey[key.getTextDescription()].add (info->shortName);
            }

            EXPECT_GT (commandsOfKey.size(), 30u) << "the commands with their keys were not registered";

            std::map<juce::String, juce::StringArray> shared;

            for (const auto& [key, names] : commandsOfKey)
                if (names.size() > 1)
                    shared[key] = names;

            return shared;
        }
    };
}

TEST_F (DefaultKeysTest, CtrlUIsTheOnlySharedKeyAndAPressRunsTheGlobalSnapshotsUpdate)
{
    const juce::KeyPress ctrlU ('u', juce::ModifierKeys::commandModifier, 0);

    const std::map<juce::String, juce::StringArray> expected {
        { ctrlU.getTextDescription(), juce::StringArray ({ "Update Active Global Snapshot", "Update Active Snapshot" }) } };
    EXPECT_EQ (sharedKeys(), expected);

    for (auto id : { (juce::CommandID) UiComponent::updateActiveGlobalSnapshot, (juce::CommandID) PluginWindowManager::updateActiveSnapshot })
        EXPECT_EQ (commands.getCommandForID (id)->defaultKeypresses, juce::Array<juce::KeyPress> (ctrlU)) << std::hex << id;

    InvokedCommands invoked;
    commands.addListener (&invoked);
    EXPECT_TRUE (commands.getKeyMappings()->keyPressed (ctrlU, main.get()));
    velmora::test::dispatchMessages();
    commands.removeListener (&invoked);

    EXPECT_EQ (invoked.ids, juce::Array<juce::CommandID> (UiComponent::updateActiveGlobalSnapshot));
}

TEST_F (DefaultKeysTest, RemovingTheSelectedPluginHasNoKey)
{
    EXPECT_TRUE (commands.getCommandForID (UiComponent::removeSelectedPlugin)->defaultKeypresses.isEmpty());
    EXPECT_EQ (commands.getKeyMappings()->findCommandForKeyPress (juce::KeyPress (juce::KeyPress::deleteKey)), 0);
}
