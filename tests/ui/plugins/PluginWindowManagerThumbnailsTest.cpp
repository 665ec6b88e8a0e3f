#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "app/AwaitTimers.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "processors/PluginContainer.h"
#include "processors/PluginDatabaseController.h"
#include "ui/plugins/PluginOptionsMenu.h"
#include "ui/plugins/PluginWindowFixture.h"

namespace
{
    constexpr int thumbnailWaitMs = 15000;

    /** The main component's plug-in windows with settings of the test's own; the pictures it makes are
        removed afterwards. */
    struct PluginWindowManagerThumbnailsTest  : public viewsettest::PluginWindowFixture
    {
        PluginWindowManagerThumbnailsTest()
        {
            appSettings = settingsFile.get();
        }

        ~PluginWindowManagerThumbnailsTest() override
        {
            for (auto& file : written)
                file.deleteFile();

            while (! processors().getPlugins().isEmpty())
                processors().removeProcessor (processors().getPlugins().getLast());

            appSettings = nullptr;
        }

        /** A plug-in created as the user creates one, with its window shown as the window manager
            shows it after adding. */
        std::shared_ptr<PluginContainer> addWithWindow (const juce::String& name)
        {
            auto plugin = addPlugin (name);
            windows().showPluginWindow (plugin->getUid());
            written.add (pictureOf (*plugin));
            return plugin;
        }

        static juce::File pictureOf (PluginContainer& plugin)
        {
            return PluginDatabaseController::getThumbnailFileForPlugin (plugin.getHostedInstance()->getPluginDescription());
        }

        static bool isPicture (const juce::File& file)
        {
            juce::FileInputStream in (file);
            return in.openedOk() && juce::JPEGImageFormat().decodeImage (in).isValid();
        }

        juce::TemporaryFile settingsTemp { ".xml" };
        std::unique_ptr<SettingsFile> settingsFile { std::make_unique<SettingsFile> (settingsTemp.getFile()) };
        juce::Array<juce::File> written;
    };
}

// With "CreatePluginThumnails" on, a plug-in the user created gets a picture of its window; with it
// off, none is made.
TEST_F (PluginWindowManagerThumbnailsTest, ANewPluginsWindowBecomesItsPictureWhenTheUserWantsIt)
{
    // Past the moment the window is looked at, and past a capture that look would have asked for.
    auto quiet = addWithWindow ("Quiet Plug");
    ASSERT_TRUE (velmora::test::awaitTimersDueWithin (PluginWindowManager::newPluginWindowDelayMs, thumbnailWaitMs));
    ASSERT_TRUE (velmora::test::awaitTimersDueWithin (PluginThumbnailGenerator::captureDelayMs, thumbnailWaitMs));
    ASSERT_TRUE (velmora::test::deliverPendingMessages());
    EXPECT_FALSE (pictureOf (*quiet).exists());

    appSettings->setValue (SettingsKeys::createPluginThumnails, true);
    auto plugin = addWithWindow ("Pictured Plug");
    const auto file = pictureOf (*plugin);

    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&file] { return isPicture (file); }, thumbnailWaitMs));

    // The picture is of the editor's window below the header bar, scaled as the generator scales.
    auto* item = current().findItem (plugin->getUid());
    ASSERT_TRUE (item != nullptr && item->hasWindow() && item->getWindow()->getPluginWindow() != nullptr);
    const auto editorArea = item->getWindow()->getPluginWindow()->getLocalBounds();
    const auto expected = PluginThumbnailGenerator::scaleToFit (juce::Image (juce::Image::RGB, editorArea.getWidth(), editorArea.getHeight(), false));
    const auto picture = juce::ImageFileFormat::loadFrom (file);
    EXPECT_EQ (picture.getBounds().toString(), expected.getBounds().toString());
}

// "Update thumbnail image" captures the window again, although a picture exists.
TEST_F (PluginWindowManagerThumbnailsTest, UpdateThumbnailReplacesAnExistingPicture)
{
    auto plugin = addWithWindow ("Updated Plug");
    const auto file = pictureOf (*plugin);
    ASSERT_TRUE (file.replaceWithText ("old picture"));

    PluginOptionsMenu (*dataModule, plugin->getUid()).perform (PluginOptionsMenu::updateThumbnailItem, {});

    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&file] { return isPicture (file); }, thumbnailWaitMs));
}
