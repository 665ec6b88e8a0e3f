#pragma once

#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/ProjectManager.h"
#include "app/SettingsFile.h"
#include "processors/GlobalSnapshotList.h"
#include "ui/shell/UiComponent.h"
#include "DispatchMessages.h"

namespace velmora::test
{
    /** A data module with its global snapshot list (as the main component would make it), the private
        test home's "settings.xml" published as the program's settings, and a folder for project files.
        Everything the tests leave in the per-user folder is removed afterwards. */
    struct ProjectFixture  : public ::testing::Test
    {
        ProjectFixture()
        {
            jassert (appSettings == nullptr);
            settingsFile = openSettingsFile();
            appSettings = settingsFile.get();
            folder.createDirectory();

            dataModule = new DataModule();
            dataModule->setGlobalSnapshotList (std::make_unique<GlobalSnapshotList> (*dataModule));

            // As the main window starts: an empty project that counts as unchanged.
            projects().resetToEmptyProject();
            dispatchMessages();
        }

        ~ProjectFixture() override
        {
            dataModule = nullptr;
            appSettings = nullptr;

            // Closed first: a settings file saves its changes when it is deleted, which would hand
            // this test's settings to the next.
            const auto settings = settingsFile->getFile();
            settingsFile.reset();

            for (auto name : { "settings.xml", "RecentProjects.xml", "ProjectLoad.xml" })
                settings.getSiblingFile (name).deleteFile();

            folder.deleteRecursively();
        }

        ProjectManager& projects()       { return dataModule->getProjectManager(); }
        Project& project()               { return projects().getProject(); }
        juce::File projectFile (const juce::String& name) const  { return folder.getChildFile (name + ".rack2"); }

        /** Saves the open project under the name, as "Save project" with a chosen file does. */
        juce::File save (const juce::String& name)
        {
            auto file = projectFile (name);
            EXPECT_TRUE (projects().writeProjectFile (file, true, false, true));
            return file;
        }

        /** The file read at once: the framework's reader takes a stream a byte at a time, which read from
            the file itself costs a call into the system for each. */
        static juce::ValueTree readTree (const juce::File& file)
        {
            juce::MemoryBlock bytes;
            return file.loadFileAsData (bytes) ? juce::ValueTree::readFromData (bytes.getData(), bytes.getSize()) : juce::ValueTree();
        }

        std::unique_ptr<SettingsFile> settingsFile;
        juce::File folder { juce::File::createTempFile ("velmora-projects") };
        DataModule::Ptr dataModule;
    };

    /** The same with the main component, and with it the plug-in window manager and its view sets, as
        the running program has them; it starts from a reset empty project. */
    struct ProjectWithWindowsFixture  : public ProjectFixture
    {
        ProjectWithWindowsFixture()
        {
            projects().resetToEmptyProject();
            dispatchMessages();
        }

        PluginWindowManager& windows()   { return main->getPluginWindowManager(); }

        std::unique_ptr<UiComponent> main { std::make_unique<UiComponent> (dataModule) };
    };
}
