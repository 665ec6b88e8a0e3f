#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "app/AppSupportFolder.h"
#include "app/DataModule.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "controllers/ControllerManager.h"
#include "controllers/GlobalOscController.h"
#include "engine/AudioCore.h"
#include "processors/PluginListFile.h"
#include "processors/PluginTypeManager.h"
#include "redundancy/RedundancyModule.h"

namespace
{
    /** "settings.xml" of the private test home, published as the program's settings while it lives. */
    struct ScopedSettings
    {
        explicit ScopedSettings (std::unique_ptr<SettingsFile> settingsFile = openSettingsFile())
            : file (std::move (settingsFile))
        {
            jassert (appSettings == nullptr);
            appSettings = file.get();
        }

        ~ScopedSettings()
        {
            appSettings = nullptr;
            file->getFile().deleteFile();
        }

        std::unique_ptr<SettingsFile> file;
    };

    /** "settings.xml" of the private test home that notes every value written to it, in order, as
        "key=value". */
    struct RecordingSettingsFile  : public SettingsFile
    {
        RecordingSettingsFile() : SettingsFile (openSettingsFile()->getFile()) {}

        void propertyChanged() override
        {
            SettingsFile::propertyChanged();
            const auto& values = getAllProperties();

            for (int i = 0; i < values.size(); ++i)
            {
                const auto key = values.getAllKeys()[i];

                if (! known.containsKey (key) || known[key] != values[key])
                    writes.add (key + "=" + values[key]);
            }

            known = values;
        }

        juce::StringArray writes;
        juce::StringPairArray known;
    };
}

TEST (DataModule, StartsWithEveryManagerInItsFirstState)
{
    DataModule::Ptr dataModule (new DataModule());

    auto* map = dataModule->getControllerManager().getActiveMap();
    ASSERT_NE (map, nullptr);
    EXPECT_EQ (map->getName(), "Default Controller Map");
    EXPECT_EQ (dataModule->getControllerManager().getMaps().size(), 1);

    auto& router = dataModule->getAudioCore().getRouter();
    EXPECT_EQ (router.getNodes().size(), 5) << "the hardware and engine nodes, no MIDI device yet";
    EXPECT_EQ (dataModule->getAudioCore().getCurrentAudioDevice(), nullptr);

    EXPECT_EQ (dataModule->getGlobalSnapshotList(), nullptr) << "the main component creates it";
    EXPECT_EQ (dataModule->getProgramWindow(), nullptr);
    EXPECT_FALSE (dataModule->getGlobalOscController().enabled);
    EXPECT_EQ (dataModule->getGlobalOscController().inputPort, 50055);
    EXPECT_EQ (dataModule->getGlobalOscController().outputPort, 50056);
    EXPECT_FALSE (dataModule->getRedundancyModule().isEnabled());
    EXPECT_EQ (dataModule->getRedundancyModule().getRole(), (int) RedundancyModule::standalone);
}

TEST (DataModule, ReadsTheKnownPluginsAtOnce)
{
    // A type whose plug-in is gone is dropped while loading, so this one is a (bundle) folder that exists.
    const auto bundle = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Echo.vst3");
    ASSERT_TRUE (bundle.createDirectory());

    juce::KnownPluginList list;
    juce::PluginDescription description;
    description.name = "Echo";
    description.pluginFormatName = "VST3";
    description.fileOrIdentifier = bundle.getFullPathName();
    description.uniqueId = 42;
    list.addType (description);

    PluginListFile scanned;
    ASSERT_TRUE (scanned.update ([&list] (juce::PropertySet& p) { p.setValue (PluginListFile::knownPluginListKey, list.createXml().get()); }));

    DataModule::Ptr dataModule (new DataModule());
    auto types = dataModule->getPluginTypeManager().getKnownPlugins().getTypes();

    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0].name, "Echo");
    EXPECT_EQ (dataModule->getPluginTypeManager().getCrashedPluginsFile(), getAppSupportFile ("CrashedPlugs.xml"));

    PluginListFile::getDefaultFile().deleteFile();
    bundle.deleteRecursively();
}

TEST (DataModule, AppliesTheStoredRedundancySettingsLast)
{
    // Stored with leading zeros, as a hand-edited file may hold them: each setter writes its value back
    // in its own form, so the order of the writes shows the order of the calls.
    auto* recorded = new RecordingSettingsFile();
    ScopedSettings settings { std::unique_ptr<SettingsFile> (recorded) };
    appSettings->setValue (SettingsKeys::red_backupid, "peer-7");
    appSettings->setValue (SettingsKeys::red_backupdevice, "Stage Left");
    appSettings->setValue (SettingsKeys::red_role, "02");
    appSettings->setValue (SettingsKeys::red_enable, "01");
    // A backup switched on greets the network: this one stays on loopback.
    appSettings->setValue (SettingsKeys::red_bindaddress, "127.0.0.1");
    recorded->writes.clear();

    {
        DataModule::Ptr dataModule (new DataModule());
        auto& redundancy = dataModule->getRedundancyModule();

        EXPECT_EQ (redundancy.getBackupId(), "peer-7");
        EXPECT_EQ (redundancy.getBackupDeviceName(), "Stage Left");
        EXPECT_TRUE (redundancy.isEnabled());
        EXPECT_EQ (redundancy.getRole(), (int) RedundancyModule::backup);

        // Switched on, then the role: the last writes of the whole construction, after those of the
        // managers built before (the engine stores its thread mode).
        const auto writes = recorded->writes;
        ASSERT_GE (writes.size(), 2) << writes.joinIntoString (", ");
        EXPECT_EQ (writes.joinIntoString (", ", writes.size() - 2), "red_enable=1, red_role=2") << writes.joinIntoString (", ");
        EXPECT_FALSE (writes.joinIntoString (", ", 0, writes.size() - 2).contains ("red_")) << writes.joinIntoString (", ");
    }

    // Both are saved at once, not after the settings file's delay.
    juce::PropertiesFile reread (appSettings->getFile(), getSettingsFileOptions());
    EXPECT_EQ (reread.getValue (SettingsKeys::red_enable), "1");
    EXPECT_EQ (reread.getValue (SettingsKeys::red_role), "2");
}

TEST (DataModule, LastHolderDestroysItAndEveryManager)
{
    juce::WeakReference<ControllerManager> controllers;

    {
        DataModule::Ptr first (new DataModule());
        DataModule::Ptr second (first);
        controllers = &first->getControllerManager();

        first = nullptr;
        EXPECT_NE (controllers.get(), nullptr) << "still held";
    }

    EXPECT_EQ (controllers.get(), nullptr);
}
