#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "ChainViewProjects.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"

#include <juce_data_structures/juce_data_structures.h>

#include <csignal>

using velmora::test::AppDriver;
using velmora::test::ChainViewProjects;
using velmora::test::SettingsXml;

namespace
{
    constexpr int hangUid = 0x4a4e47;

    /** The in-tree VST3 bundle that never returns from its factory, found in the build beside the
        program; it does not exist when the test plug-ins were not built. */
    juce::File findHangingPlugin()
    {
        for (auto folder = juce::File (VELMORA_EXECUTABLE).getParentDirectory(); ! folder.isRoot(); folder = folder.getParentDirectory())
            if (auto bundle = folder.getChildFile ("test-plugins/misbehaving/Hanging.vst3"); bundle.isDirectory())
                return bundle;

        return {};
    }

    /** The real program loading a project whose plug-in hangs the load: the process is killed as a user
        would end a frozen program. */
    struct ProjectLoadCrash  : public ::testing::Test
    {
        juce::TemporaryFile homeName;
        juce::File home = homeName.getFile();
        juce::File bundle = findHangingPlugin();
        AppDriver app;

        void SetUp() override
        {
            if (! bundle.exists())
                GTEST_SKIP() << "the misbehaving test plug-ins are not built";

            ASSERT_TRUE (home.createDirectory());
        }

        void TearDown() override { app.kill(); app.waitForExit (AppDriver::exitTimeoutMs); home.deleteRecursively(); }

        juce::File appSupportFile (const juce::String& name) const { return home.getChildFile (".config/tarnwick/Velmora 2/" + name); }

        void startOrFail()
        {
            ASSERT_TRUE (app.start ({ "splash" }, home)) << app.getError() << app.getProgramOutput();
            auto ready = app.send ("get-component-count");
            ASSERT_TRUE (ready.ok()) << ready.error << "\n" << app.getProgramOutput();
        }

        /** The plug-in list as a scan would have left it: the hanging bundle is a known VST3 type. */
        void writeKnownPlugins() const
        {
            juce::XmlElement properties ("PROPERTIES");
            auto* value = properties.createNewChildElement ("VALUE");
            value->setAttribute ("name", "KnownPluginList");
            auto* plugin = value->createNewChildElement ("KNOWNPLUGINS")->createNewChildElement ("PLUGIN");
            plugin->setAttribute ("name", "Hanging");
            plugin->setAttribute ("format", "VST3");
            plugin->setAttribute ("file", bundle.getFullPathName());
            plugin->setAttribute ("uniqueId", juce::String::toHexString (hangUid));
            plugin->setAttribute ("numInputs", 2);
            plugin->setAttribute ("numOutputs", 2);
            ASSERT_TRUE (properties.writeTo (appSupportFile ("Plugins.xml")));
        }

        /** A project of one free plug-in of that type, as the program writes it. */
        juce::File writeProject() const
        {
            // The type's identifier text: format, name, hash of the bundle path and unique id.
            const auto typeId = "VST3-Hanging-" + juce::String::toHexString (bundle.getFullPathName().hashCode())
                              + "-" + juce::String::toHexString (hangUid);

            juce::ValueTree root ("VelmoraProjectFile");
            root.setProperty ("isTemplate", false, nullptr);
            juce::ValueTree plugins ("Plugins");
            plugins.appendChild (juce::ValueTree ("Plugin", { { "pluginTypeId", typeId },
                                                              { "pluginTypeName", "Hanging" },
                                                              { "pluginUid", (juce::int64) 4000001 } }), nullptr);
            root.appendChild (plugins, nullptr);

            auto file = home.getChildFile ("Frozen.rack2");
            juce::FileOutputStream out (file);
            root.writeToStream (out);
            return file;
        }

        std::optional<juce::String> setting (const juce::String& key) const { return SettingsXml::get (appSupportFile ("settings.xml"), key); }

        juce::String recordedStep() const
        {
            auto xml = juce::parseXML (appSupportFile ("ProjectLoad.xml"));
            return xml != nullptr ? xml->getStringAttribute ("lastAction") : juce::String ("<no file>");
        }

        static bool waitUntil (std::function<bool()> condition)
        {
            for (int i = 0; i < 400; ++i)
            {
                if (condition())
                    return true;

                juce::Thread::sleep (50);
            }

            return false;
        }
    };
}

TEST_F (ProjectLoadCrash, AKilledLoadLeavesItsStepAndTheNextLoadOffersToSkipIt)
{
    SettingsXml::write (appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" }, { "OpenProjectOnStartup", "1" } });
    writeKnownPlugins();
    const auto project = writeProject();

    startOrFail();
    ASSERT_EQ (app.runSecondInstance ({ project.getFullPathName() }), std::optional<int> (0)) << "handed over";

    // The load stops inside the plug-in's factory; its step is on disk before it is tried.
    ASSERT_TRUE (waitUntil ([this] { return recordedStep() == "plugin Hanging"; }))
        << recordedStep() << "\n" << app.getProgramOutput();
    EXPECT_EQ (setting ("PROJECTLOADING"), juce::String ("1"));

    app.kill();
    app.waitForExit (AppDriver::exitTimeoutMs);
    EXPECT_EQ (recordedStep(), "plugin Hanging") << "the record survives the killed process";
    EXPECT_EQ (setting ("PROJECTLOADING"), juce::String ("1"));

    // Started again, the program counts the crash and does not reopen the project by itself.
    startOrFail();
    EXPECT_EQ (setting ("CrashCounter"), juce::String ("1"));
    EXPECT_EQ (setting ("OpenProjectOnStartup"), juce::String ("0"));

    // Opened again, the load asks before the step it died in; skipped, the project loads without it.
    ASSERT_EQ (app.runSecondInstance ({ project.getFullPathName() }), std::optional<int> (0)) << "handed over";
    ASSERT_TRUE (app.waitForComponent ("Yes", AppDriver::defaultTimeoutMs, "Potential problem?"))
        << "no question\n" << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("Yes", "Potential problem?")) << "the question closed again by itself";
    ASSERT_TRUE (app.click ("Yes", "Potential problem?").ok());

    EXPECT_TRUE (waitUntil ([this] { return ! appSupportFile ("ProjectLoad.xml").exists(); })) << recordedStep();
    EXPECT_TRUE (waitUntil ([this] { return setting ("PROJECTLOADING") == juce::String ("0"); }));
    EXPECT_TRUE (appSupportFile ("RecentProjects.xml").loadFileAsString().contains (project.getFullPathName()));

    ASSERT_TRUE (app.quit().ok());
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0) << app.getProgramOutput();
}

// A chain's plug-ins are loaded and prepared one by one: the first plug-in of a chain crashes the
// program as it is prepared (its stored state says so), and the load log names it, not the plug-in made
// after it. The next start offers to skip that plug-in, and skipped, the chain loads without it.
TEST_F (ProjectLoadCrash, APluginThatCrashesAsItIsPreparedIsTheStepTheNextLoadOffersToSkip)
{
    const auto stall = velmora::test::findTestPlugin ("VelmoraTestStall");
    const auto gain = velmora::test::findTestPlugin ("VelmoraTestGain");
    ASSERT_TRUE (stall.exists() && gain.exists()) << "the in-tree test plug-ins are not built";

    SettingsXml::write (appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
    ASSERT_TRUE (velmora::test::writeKnownPluginList (appSupportFile ("Plugins.xml"), juce::Array<juce::File> { stall, gain }));

    // A chain of two gain plug-ins whose first is made the stall plug-in with "crashOnPrepare" on
    // (its parameters: stall, crashOnPrepare and the bypass the framework adds).
    const auto project = home.getChildFile ("Crashing.rack2");
    ASSERT_TRUE (ChainViewProjects::write (project, { { "Crashing", juce::Colours::orange, 2 } }));
    auto tree = [&project]
    {
        juce::FileInputStream in (project);
        return juce::ValueTree::readFromStream (in);
    }();

    auto first = tree.getChildWithName (ProjectIDs::chains).getChild (0).getChildWithName (ProjectIDs::chainPlugins).getChild (0);
    ASSERT_TRUE (first.isValid());
    const juce::String stallType ("VST3-Velmora Test Stall-0-0"), stallName ("Velmora Test Stall");
    first.setProperty (ProjectIDs::pluginTypeId, stallType, nullptr).setProperty (ProjectIDs::pluginTypeName, stallName, nullptr);
    first.getChildWithName ("ProcessorSettingsContainer").setProperty ("name", stallName, nullptr);
    auto snapshot = first.getChildWithName (ProjectIDs::plugin).getChildWithName ("PluginSnapshot");
    ASSERT_TRUE (snapshot.isValid());
    snapshot.setProperty (ProjectIDs::pluginTypeId, stallType, nullptr).removeProperty ("chunkData", nullptr);
    auto parameters = snapshot.getChildWithName ("parameters");
    parameters.removeAllProperties (nullptr);
    parameters.setProperty ("P0", 0.0, nullptr).setProperty ("P1", 1.0, nullptr).setProperty ("P2", 0.0, nullptr);

    {
        project.deleteFile();
        juce::FileOutputStream out (project);
        ASSERT_TRUE (out.openedOk());
        tree.writeToStream (out);
    }

    // The load crashes the program; the step it was in is on disk.
    startOrFail();
    ASSERT_EQ (app.runSecondInstance ({ project.getFullPathName() }), std::optional<int> (0)) << "handed over";
    const auto ended = app.waitForExit (AppDriver::exitTimeoutMs);
    ASSERT_TRUE (ended.has_value()) << "the program did not crash\n" << app.getProgramOutput();
    EXPECT_EQ (*ended, 128 + SIGSEGV) << app.getProgramOutput();
    EXPECT_EQ (recordedStep(), "plugin " + stallName) << app.getProgramOutput();
    EXPECT_EQ (setting ("PROJECTLOADING"), juce::String ("1"));

    // Opened again, the load names that plug-in and offers to skip it; skipped, the chain loads with the
    // gain plug-in alone.
    startOrFail();
    ASSERT_EQ (app.runSecondInstance ({ project.getFullPathName() }), std::optional<int> (0)) << "handed over";
    ASSERT_TRUE (app.waitForComponent ("Yes", AppDriver::defaultTimeoutMs, "Potential problem?"))
        << "no question\n" << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("Yes", "Potential problem?")) << "the question closed again by itself";
    EXPECT_TRUE (app.getText ({}, "Potential problem?").contains ("to load: plugin " + stallName + ". Do you want to skip this?"))
        << app.getText ({}, "Potential problem?");
    ASSERT_TRUE (app.click ("Yes", "Potential problem?").ok());

    EXPECT_TRUE (waitUntil ([this] { return ! appSupportFile ("ProjectLoad.xml").exists(); })) << recordedStep();
    EXPECT_TRUE (waitUntil ([this] { return setting ("PROJECTLOADING") == juce::String ("0"); }));

    const auto count = app.send ("PluginCount");
    ASSERT_TRUE (count.ok()) << count.error;
    EXPECT_EQ ((int) count["plugincount"], 1) << "the gain plug-in alone";
    EXPECT_TRUE (app.isRunning());

    ASSERT_TRUE (app.quit().ok());
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0) << app.getProgramOutput();
}
