#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "app/ApplicationWindow.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "controllers/GlobalOscController.h"
#include "ui/shell/UiComponent.h"

TEST (ApplicationWindow, GivesTheGlobalOscRemoteAnAddressForEveryCommandRegisteredWithIt)
{
    // Answered before, so that the first start asks nothing about plug-in images.
    {
        auto settings = openSettingsFile();
        settings->setValue (SettingsKeys::createPluginThumnails, false);
        ASSERT_TRUE (settings->saveIfNeeded());
    }

    commandManager = new juce::ApplicationCommandManager();

    {
        ApplicationWindow window;
        const auto& addresses = window.getDataModule()->getGlobalOscController().commandAddresses;

        EXPECT_EQ (addresses.size(), commandManager->getNumCommands());
        EXPECT_TRUE (addresses.contains ("/Command/Project/NewProject")) << addresses.joinIntoString (" ");
        EXPECT_TRUE (addresses.contains ("/Command/Project/SaveAsTemplate")) << addresses.joinIntoString (" ");
        EXPECT_TRUE (addresses.contains ("/Command/CueLists/FireNextCue")) << addresses.joinIntoString (" ");
        EXPECT_TRUE (addresses.contains ("/Command/CueLists/Gototop")) << addresses.joinIntoString (" ");
    }

    // As the application's shut-down does: the window leaves both to it.
    const auto settingsFile = appSettings->getFile();
    delete std::exchange (appSettings, nullptr);
    delete std::exchange (commandManager, nullptr);
    settingsFile.deleteFile();
}

TEST (ApplicationWindow, FullScreenSwitchesTheMainWindowAndTicksWhileItIsFullScreen)
{
    {
        auto settings = openSettingsFile();
        settings->setValue (SettingsKeys::createPluginThumnails, false);
        settings->setValue (SettingsKeys::mainWindowFullScreen, false);
        ASSERT_TRUE (settings->saveIfNeeded());
    }

    commandManager = new juce::ApplicationCommandManager();

    {
        ApplicationWindow window;
        auto& main = *window.getMainComponent();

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
