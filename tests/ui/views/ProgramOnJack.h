#pragma once

#include "engine/JackDeviceSetup.h"
#include "support/AppDriver.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "system/SettingsXml.h"
#include "support/ProgramJackPorts.h"

#include <gtest/gtest.h>

namespace velmora::test
{
    /** The real program on its own JACK dummy server of two inputs and two outputs, with a test client
        there that plays into and records from the program's ports. Connections made are edits of the
        project, which these tests do not keep: the program does not ask to save them. */
    struct ProgramOnJack
    {
        /** Starts the server, the program and the tester. */
        void startOnJack()
        {
            ASSERT_TRUE (server.start()) << server.getError();

            app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", server.getName());
            SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" }, { "ShowSaveDialogOnClose", "0" } });
            storeJackDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"));

            ASSERT_TRUE (app.start ({ "splash" })) << app.getError() << app.getProgramOutput();

            ASSERT_TRUE (tester.open (server.getName(), "tester", { 2, 2, 0, 0 })) << tester.getError();
            ASSERT_TRUE (JackTestClient::waitFor ([&] { return tester.getPortNames (false, false).contains (velmora::test::programJackPort ("in_2")); }, 10000))
                << "the program opened no JACK device\n" << app.getProgramOutput();
        }

        JackTestServer server;
        AppDriver app;
        JackTestClient tester;
    };
}
