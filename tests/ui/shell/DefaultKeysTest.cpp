// The default keys of every command the program registers: no key is bound twice, so the key-command
// editor shows no conflict, and the keys users reach for act where they expect.

#include "MainComponentFixture.h"

#include "ui/plugins/PluginWindowManager.h"

#include <map>

namespace
{
    struct DefaultKeysTest  : public velmora::test::MainComponentFixture
    {
    };
}

TEST_F (DefaultKeysTest, NoKeyIsBoundToTwoCommands)
{
    auto& mappings = *commands.getKeyMappings();
    std::map<juce::String, juce::StringArray> commandsOfKey;
    int numKeys = 0;

    for (int i = 0; i < commands.getNumCommands(); ++i)
    {
        const auto* info = commands.getCommandForIndex (i);

        for (const auto& key : mappings.getKeyPressesAssignedToCommand (info->commandID))
        {
            commandsOfKey[key.getTextDescription()].add (info->shortName);
            ++numKeys;
        }
    }

    EXPECT_GT (numKeys, 30) << "the commands with their keys were not registered";

    for (const auto& [key, names] : commandsOfKey)
        EXPECT_EQ (names.size(), 1) << key << " is bound to " << names.joinIntoString (", ").toStdString();
}

TEST_F (DefaultKeysTest, CtrlUUpdatesThePluginsSnapshotAndDeleteRemovesTheSelectedPlugin)
{
    const auto cmd = juce::ModifierKeys::commandModifier, alt = juce::ModifierKeys::altModifier;
    auto& mappings = *commands.getKeyMappings();

    struct Case { juce::KeyPress key; juce::CommandID expected; };
    const Case cases[] = {
        { juce::KeyPress ('u', cmd, 0), PluginWindowManager::updateActiveSnapshot },
        { juce::KeyPress ('u', cmd | alt, 0), UiComponent::updateActiveGlobalSnapshot },
        { juce::KeyPress (juce::KeyPress::deleteKey), UiComponent::removeSelectedPlugin },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (mappings.findCommandForKeyPress (c.key), c.expected) << c.key.getTextDescription();
        EXPECT_EQ (commands.getCommandForID (c.expected)->defaultKeypresses, juce::Array<juce::KeyPress> (c.key))
            << c.key.getTextDescription();
    }
}
