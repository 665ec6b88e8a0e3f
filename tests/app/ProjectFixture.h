#pragma once

#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/ProjectManager.h"
#include "app/SettingsFile.h"
#include "processors/GlobalSnapshotList.h"
#include "ui/shell/UiComponent.h"
#include "DispatchMessages.h"

#include <optional>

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

            ProjectManager::getTemplatesFolder().deleteRecursively();

            folder.deleteRecursively();
        }

        ProjectManager& projects()       { return dataModule->getProjectManager(); }

        /** The project operations as a user starts them, awaited: delivers messages (and with them the
            answers of the boxes that come up) until the operation has ended. True when it did its work;
            false when it did not or did not end in time. */
        bool openProject (const juce::File& file, bool askToSave)
        {
            return awaitCompletion ([&] (auto done) { projects().openProject (file, askToSave, done); });
        }

        bool closeProject (bool askToSave)
        {
            return awaitCompletion ([&] (auto done) { projects().closeProject (askToSave, done); });
        }

        bool saveProject()
        {
            return awaitCompletion ([&] (auto done) { projects().saveProject (done); });
        }

        bool saveProjectAs()
        {
            return awaitCompletion ([&] (auto done) { projects().saveProjectAs (done); });
        }

        static bool awaitCompletion (const std::function<void (ProjectManager::Completion)>& start, int timeoutMs = 20000)
        {
            auto result = std::make_shared<std::optional<bool>>();
            start ([result] (bool done) { *result = done; });
            return dispatchMessagesUntil ([result] { return result->has_value(); }, timeoutMs) && **result;
        }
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
