#pragma once

#include "engine/JackDeviceSetup.h"
#include "support/AppDriver.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "system/SettingsXml.h"
#include "support/WaitForProgramOnServer.h"

#include <gtest/gtest.h>

namespace velmora::test
{
    /** The meters of the chain view's first header, in the header's coordinates. */
    inline const juce::Rectangle<int> firstHeaderInputMeter (1, 54, 24, 55), firstHeaderOutputMeter (105, 54, 24, 55);

    /** Whether any pixel of a meter of the first header (placed at 5, 5 in the chain view) has the colour. */
    inline bool firstHeaderMeterShows (const juce::Image& chainView, juce::Rectangle<int> meter, juce::uint32 colour)
    {
        meter += juce::Point<int> (5, 5);

        for (int y = meter.getY(); y < meter.getBottom(); ++y)
            for (int x = meter.getX(); x < meter.getRight(); ++x)
                if (chainView.getPixelAt (x, y).getARGB() == colour)
                    return true;

        return false;
    }

    /** The real program on its own JACK dummy server of two inputs and two outputs, with a test client
        there that plays into and records from the program's ports. Connections made are edits of the
        project, which these tests do not keep: the program does not ask to save them. */
    struct ProgramOnJack
    {
        /** Starts the server, the tester and the program. */
        void startOnJack()
        {
            ASSERT_TRUE (server.start()) << server.getError();

            app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", server.getName());
            SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" }, { "ShowSaveDialogOnClose", "0" } });
            storeJackDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"));

            // The test client is there before the program: on a busy machine the server refused a client
            // that opened while the program was starting ("Driver is not running").
            ASSERT_TRUE (tester.open (server.getName(), "tester", { 2, 2, 0, 0 })) << tester.getError();
            ASSERT_TRUE (app.start ({ "splash" })) << app.getError() << app.getProgramOutput();

            ASSERT_TRUE (waitForProgramOnServer (server, tester, app, "in_2", 10000));
        }

        /** Adds a chain of that name fed by the device's first input, with the chain view's round
            button and the settings dialog. */
        void addChainOnFirstInput (const juce::String& name)
        {
            const juce::String dialog ("Chain Settings");
            ASSERT_TRUE (app.waitForComponent ("add-new-chain-button")) << app.getProgramOutput();
            ASSERT_TRUE (app.click ("add-new-chain-button").ok());
            ASSERT_TRUE (app.waitForComponent ("nameEditor", AppDriver::defaultTimeoutMs, dialog)) << app.getProgramOutput();
            ASSERT_TRUE (app.setText ("nameEditor", name, dialog).ok());
            ASSERT_TRUE (app.click ("labelInput", dialog).ok());
            const auto chosen = app.choosePopupItem ("capture_1");
            ASSERT_TRUE (chosen.ok()) << chosen.error;
            // The device's channels carry no user label.
            ASSERT_TRUE (app.waitForText ("labelInput", "", AppDriver::defaultTimeoutMs, dialog));
            ASSERT_TRUE (app.click ("ok-button", dialog).ok());
            ASSERT_TRUE (app.waitForComponent ("add-plugin-button-" + name + "-1")) << app.getProgramOutput();
        }

        JackTestServer server;
        AppDriver app;
        JackTestClient tester;
    };
}
