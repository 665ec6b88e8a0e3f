/*
 * Gives library tests a data module with an empty list of known plug-ins and a settings file of
 * their own, and builds the plug-in descriptions that go into the list. The constructor publishes
 * the settings through the global appSettings, which must be null before, so two of these fixtures
 * cannot be alive together. The destructor takes everything down again and deletes the files that
 * the module's lists use.
 */
#pragma once

#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "app/AppSupportFolder.h"
#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "app/SettingsFile.h"
#include "processors/PluginTypeManager.h"

namespace librarytest
{
    inline juce::PluginDescription makeType (const juce::String& format, const juce::String& name,
                                             const juce::String& maker = "Maker", const juce::String& category = "Effect",
                                             const juce::String& file = {})
    {
        juce::PluginDescription type;
        type.pluginFormatName = format;
        type.name = type.descriptiveName = name;
        type.manufacturerName = maker;
        type.category = category;
        type.version = "1.2.3";
        type.fileOrIdentifier = file.isNotEmpty() ? file : "/plugins/" + maker + "/" + name + "." + format.toLowerCase();
        /* The id depends on the name alone: types of one name share it across formats and makers,
           and differ by format and path. */
        type.uniqueId = type.deprecatedUid = name.hashCode();
        return type;
    }

    /** A data module whose known list the test fills, a settings file of its own published as the
        program's settings, and an empty "Thumbnails/" folder; all removed afterwards. */
    struct LibraryFixture  : public ::testing::Test
    {
        LibraryFixture()
        {
            jassert (appSettings == nullptr);
            settingsFile = std::make_unique<SettingsFile> (settingsTemp.getFile());
            appSettings = settingsFile.get();
            thumbnails().deleteRecursively();
            thumbnails().createDirectory();
            known().clear();
        }

        ~LibraryFixture() override
        {
            /* The module goes first, while appSettings still points to a live object; the global
               is cleared before that object is deleted. */
            dataModule = nullptr;
            appSettings = nullptr;
            settingsFile.reset();
            thumbnails().deleteRecursively();

            for (auto file : { PluginListFile::getDefaultFile(), PluginTypeManager::getHiddenPluginsFile() })
                file.deleteFile();
        }

        static juce::File thumbnails()                  { return getAppSupportFile ("Thumbnails/x").getParentDirectory(); }

        PluginTypeManager& types()                      { return dataModule->getPluginTypeManager(); }
        juce::KnownPluginList& known()                  { return types().getKnownPlugins(); }

        void addTypes (std::initializer_list<juce::PluginDescription> list)
        {
            for (const auto& type : list)
                known().addType (type);

            /* KnownPluginList announces changes asynchronously, so its listeners are served before
               the test continues. */
            velmora::test::deliverPendingMessages();
        }

        juce::TemporaryFile settingsTemp { ".xml" };
        std::unique_ptr<SettingsFile> settingsFile;
        DataModule::Ptr dataModule { new DataModule() };
    };
}
