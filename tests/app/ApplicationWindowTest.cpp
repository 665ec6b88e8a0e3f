/*
 * Starts the whole application window and checks what it sets up: the OSC command addresses, full
 * screen switching and the stored key mappings. Each test first writes the settings the window
 * will read, then creates the global command manager, and keeps the window in an inner scope so
 * that it is destroyed before the globals it uses. Afterwards the test deletes both globals and
 * the files on disk, so that the next test starts afresh.
 */
#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "app/ApplicationWindow.h"
#include "app/KeyMappingsFile.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "controllers/GlobalOscController.h"
#include "ui/shell/UiComponent.h"

TEST (ApplicationWindow, GivesTheGlobalOscRemoteAnAddressForEveryCommandRegisteredWithIt)
{
    // Answered before, so that the first start asks nothing about plug-in images.
    {
        // The settings object lives only in this block, so its values are saved and the object is
        // gone before the window starts.
        auto settings = openSettingsFile();
        settings->setValue (SettingsKeys::createPluginThumnails, false);
        ASSERT_TRUE (settings->saveIfNeeded());
    }

    commandManager = new juce::ApplicationCommandManager();

    {
        ApplicationWindow window;
        const auto& addresses = window.getDataModule()->getGlobalOscController().commandAddresses;

        // Comparing the counts catches a command that was registered without getting an address;
        // the names below are samples of the format.
        EXPECT_EQ (addresses.size(), commandManager->getNumCommands());
        EXPECT_TRUE (addresses.contains ("/Command/Project/NewProject")) << addresses.joinIntoString (" ");
        EXPECT_TRUE (addresses.contains ("/Command/Project/SaveAsTemplate")) << addresses.joinIntoString (" ");
        EXPECT_TRUE (addresses.contains ("/Command/CueLists/FireNextCue")) << addresses.joinIntoString (" ");
        EXPECT_TRUE (addresses.contains ("/Command/CueLists/Gototop")) << addresses.joinIntoString (" ");
    }

    // As the application's shut-down does: the window leaves both to it.
    const auto settingsFile = appSettings->getFile();
    // The global is set to null before the object is destroyed, so no dangling pointer is left for
    // the next test. The file's path was taken beforehand, because it comes from this object.
    delete std::exchange (appSettings, nullptr);
    delete std::exchange (commandManager, nullptr);
    settingsFile.deleteFile();
}

TEST (ApplicationWindow, FullScreenSwitchesTheMainWindowAndTicksWhileItIsFullScreen)
{
    {
        auto settings = openSettingsFile();
        settings->setValue (SettingsKeys::createPluginThumnails, false);
        // Stored as false so that the window starts in a known state and the first switch turns
        // full screen on.
        settings->setValue (SettingsKeys::mainWindowFullScreen, false);
        ASSERT_TRUE (settings->saveIfNeeded());
    }

    commandManager = new juce::ApplicationCommandManager();

    {
        ApplicationWindow window;
        auto& main = *window.getMainComponent();

        // Asks the main component afresh at each call, starting from an empty info, so the tick
        // reflects the window's state at that moment.
        const auto ticked = [&main]
        {
            juce::ApplicationCommandInfo info (UiComponent::fullScreen);
            main.getCommandInfo (UiComponent::fullScreen, info);
            return (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
        };

        ASSERT_FALSE (window.isFullScreen());
        EXPECT_FALSE (ticked());

        for (auto expected : { true, false })
        {
            // Runs the command synchronously, so the state can be checked on the next line. The
            // first pass switches full screen on and the second switches it off again.
            ASSERT_TRUE (commandManager->invokeDirectly (UiComponent::fullScreen, false));
            EXPECT_EQ (window.isFullScreen(), expected);
            EXPECT_EQ (ticked(), expected);
        }
    }

    const auto settingsFile = appSettings->getFile();
    delete std::exchange (appSettings, nullptr);
    delete std::exchange (commandManager, nullptr);
    settingsFile.deleteFile();
}

TEST (ApplicationWindow, TheStoredKeysApplyFromTheWindowsStartAndItDescribesEveryCommand)
{
    {
        auto settings = openSettingsFile();
        settings->setValue (SettingsKeys::createPluginThumnails, false);
        ASSERT_TRUE (settings->saveIfNeeded());
    }

    // As the key-command editor writes them: "Audio & Midi Options" given F5 instead of Ctrl+M.
    const auto keyFile = KeyMappingsFile::getFile();
    // The file holds only differences from the defaults. F5 is by default the key of "Chain View",
    // so it is unmapped there as well as added here, and Ctrl+M is taken off its command.
    ASSERT_TRUE (keyFile.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<KEYMAPPINGS basedOnDefaults="1">
  <MAPPING commandId="100510" description="Change the audio or MIDI settings" key="F5"/>
  <UNMAPPING commandId="100510" description="Change the audio or MIDI settings" key="ctrl + M"/>
  <UNMAPPING commandId="101001" description="Chain View" key="F5"/>
</KEYMAPPINGS>
)"));

    commandManager = new juce::ApplicationCommandManager();

    {
        ApplicationWindow window;

        auto& mappings = *commandManager->getKeyMappings();
        EXPECT_EQ (mappings.findCommandForKeyPress (juce::KeyPress (juce::KeyPress::F5Key)), (juce::CommandID) UiComponent::audioMidiOptions);
        // Zero means that no command has the key, so Ctrl+M was really removed and not just joined
        // by F5.
        EXPECT_EQ (mappings.findCommandForKeyPress (juce::KeyPress ('m', juce::ModifierKeys::ctrlModifier, 0)), 0);

        // The window describes a command as the main component does, with its default key.
        juce::ApplicationCommandInfo info (UiComponent::audioMidiOptions);
        window.getCommandInfo (UiComponent::audioMidiOptions, info);
        EXPECT_EQ (info.shortName, "Audio & Midi Options");
        EXPECT_EQ (info.categoryName, "Options");
        ASSERT_EQ (info.defaultKeypresses.size(), 1);
        // The default key is still Ctrl+M: stored mappings change which key triggers a command,
        // not how the command describes itself.
        EXPECT_EQ (info.defaultKeypresses.getFirst(), juce::KeyPress ('m', juce::ModifierKeys::ctrlModifier, 0));
    }

    const auto settingsFile = appSettings->getFile();
    delete std::exchange (appSettings, nullptr);
    delete std::exchange (commandManager, nullptr);
    settingsFile.deleteFile();
    // A key file left behind would change the keys of a window started later with the same home
    // folder.
    keyFile.deleteFile();
}
