#pragma once

#include "support/AppDriver.h"
#include "SettingsXml.h"
#include "processors/PluginListFile.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace velmora::test
{
    /** The in-tree VST3 test plug-in of this build, found from the program's place in the build tree. */
    inline juce::File findTestPlugin (const juce::String& name)
    {
        for (auto folder = juce::File (VELMORA_EXECUTABLE).getParentDirectory(); ! folder.isRoot(); folder = folder.getParentDirectory())
            if (auto bundle = folder.getChildFile ("test-plugins/VST3/" + name + ".vst3"); bundle.exists())
                return bundle;

        return {};
    }

    /** The arguments of a command as an object. */
    inline juce::var args (std::initializer_list<std::pair<const char*, juce::var>> values)
    {
        auto* object = new juce::DynamicObject();

        for (auto& [key, value] : values)
            object->setProperty (key, value);

        return juce::var (object);
    }

    /** Writes the program's known-plug-in list with the types found in the plug-in bundle, before the
        program starts; false when there were none or the list could not be written. */
    inline bool writeKnownPlugins (AppDriver& app, const juce::File& bundle)
    {
        juce::KnownPluginList known;
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        known.scanAndAddFile (bundle.getFullPathName(), true, found, format);

        if (found.isEmpty())
            return false;

        PluginListFile list (app.appSupportFile ("Plugins.xml"));

        return list.update ([&] (juce::PropertySet& values)
        {
            values.setValue (PluginListFile::knownPluginListKey, known.createXml().get());
        });
    }

    /** The program started with a known-plug-in list that holds the gain test plug-in and no thumbnail
        making; it quits at the end of the test, or is killed. Skips the test when the test plug-ins
        were not built. */
    struct ProgramWithTestGain  : public ::testing::Test
    {
        AppDriver app;

        void SetUp() override
        {
            SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });

            const auto bundle = findTestPlugin ("VelmoraTestGain");

            if (! bundle.exists())
                GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

            ASSERT_TRUE (writeKnownPlugins (app, bundle));

            ASSERT_TRUE (app.start ({ "splash" })) << app.getError() << app.getProgramOutput();
            ASSERT_TRUE (app.send ("get-component-count").ok()) << app.getProgramOutput();
        }

        void TearDown() override
        {
            if (app.isRunning() && app.quit().ok())
                app.waitForExit (20000);

            app.kill();
        }
    };
}
