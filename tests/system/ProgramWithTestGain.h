#pragma once

#include "support/AppDriver.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"

#include <gtest/gtest.h>

namespace velmora::test
{
    /** The program started with a known-plug-in list that holds the gain test plug-in and no thumbnail
        making; it is ended at the end of the test. Skips the test when the test plug-ins
        were not built. */
    struct ProgramWithTestGain  : public ::testing::Test
    {
        AppDriver app;

        /** The settings the program starts with; a test's fixture may add its own. */
        std::map<juce::String, juce::String> settings { SettingsXml::withQuietPlugins() };

        void SetUp() override
        {
            SettingsXml::write (app.appSupportFile ("settings.xml"), settings);

            const auto bundle = findTestPlugin ("VelmoraTestGain");

            if (! bundle.exists())
                GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

            ASSERT_TRUE (writeKnownPluginList (app.appSupportFile ("Plugins.xml"), bundle));

            ASSERT_TRUE (app.start ({ "splash" })) << app.getError() << app.getProgramOutput();
            ASSERT_TRUE (app.send ("get-component-count").ok()) << app.getProgramOutput();
        }

        void TearDown() override
        {
            if (HasFailure())
                std::cerr << app.getProgramOutput() << std::endl;

            app.end();
        }
    };
}
