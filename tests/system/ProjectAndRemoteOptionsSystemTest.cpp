// The project options, the global OSC options and the redundancy options in the real program, from a
// start with nothing stored: nothing of the program listens until the operator switches it on, the
// remote is set up from the project options' "Osc Control" tab, oscsend drives it and oscdump hears
// its feedback on ports the test picks, its own dialog shows the same state, and the redundancy
// window shows a machine that is switched off. The texts are read through the test connection.

#include "support/AppDriver.h"
#include "support/LoopbackPorts.h"
#include "support/Subprocess.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using velmora::test::AppDriver;
using velmora::test::args;
using velmora::test::LoopbackPorts;
using velmora::test::SettingsXml;

namespace
{
    struct ProjectAndRemoteOptionsSystem  : public ::testing::Test
    {
        inline static const juce::String projectWindow { "Project Options" }, oscWindow { "OSC Control Options" },
                                         redundancyWindow { "Redundancy Options" };

        static int freePort (bool udp)    { return udp ? LoopbackPorts::freeUdp() : LoopbackPorts::freeTcp(); }

        /** The socket inodes the process holds. */
        static juce::StringArray socketInodes (int pid)
        {
            juce::StringArray inodes;
            std::error_code error;

            for (const auto& entry : std::filesystem::directory_iterator ("/proc/" + std::to_string (pid) + "/fd", error))
            {
                const juce::String target (std::filesystem::read_symlink (entry.path(), error).string());

                if (target.startsWith ("socket:["))
                    inodes.add (target.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false));
            }

            return inodes;
        }

        /** The local addresses ("7F000001:C3A7") of the process's sockets in the table ("udp", "tcp") on
            that port. */
        static juce::StringArray programSockets (int pid, const juce::String& table, int port)
        {
            const auto inodes = socketInodes (pid);
            juce::StringArray lines, found;
            lines.addLines (juce::File ("/proc/net/" + table).loadFileAsString());

            for (auto& line : lines)
            {
                auto fields = juce::StringArray::fromTokens (line, " ", {});
                fields.removeEmptyStrings();

                if (fields.size() > 9 && fields[1].fromFirstOccurrenceOf (":", false, false).getHexValue32() == port
                    && inodes.contains (fields[9]))
                    found.add (fields[1]);
            }

            return found;
        }

        AppDriver app;

        bool start()
        {
            SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
            return app.start ({ "splash" }) && app.waitForComponent ("Navigator");
        }

        bool invokeCommand (const char* hexId)
        {
            return app.send ("ApplicationCommand", args ({ { "cmd", hexId } })).ok();
        }

        bool isOpen (const juce::String& windowId)
        {
            return app.send ("get-component-count", args ({ { "window-id", windowId } })).ok();
        }

        /** Types into the field and presses Return in it, as the operator does. */
        bool enter (const juce::String& field, const juce::String& text, const juce::String& window)
        {
            return app.setText (field, text, window).ok()
                && app.send ("key-press", args ({ { "key", "return" }, { "component-id", field }, { "window-id", window } })).ok();
        }

        bool closeWithEscape (const juce::String& window)
        {
            return app.send ("key-press", args ({ { "key", "escape" }, { "window-id", window } })).ok()
                && app.waitUntil ([&] { return ! isOpen (window); });
        }

        void TearDown() override
        {
            if (app.isRunning())
                app.kill();
        }
    };
}

TEST_F (ProjectAndRemoteOptionsSystem, NothingListensUntilSwitchedOnAndTheRemoteIsSetUpFromItsPages)
{
    ASSERT_TRUE (start()) << app.getError() << app.getProgramOutput();
    const auto pid = app.getProcessId();

    EXPECT_TRUE (programSockets (pid, "udp", 50055).isEmpty()) << "the OSC remote listens without being switched on";
    EXPECT_TRUE (programSockets (pid, "udp", 54152).isEmpty()) << "redundancy discovery listens while switched off";
    EXPECT_TRUE (programSockets (pid, "tcp", 54182).isEmpty()) << "the mirroring link listens while switched off";

    // "Project Options": the solo mode, then the remote on ports of the test's choosing.
    ASSERT_TRUE (invokeCommand ("100531"));
    ASSERT_TRUE (app.waitForComponent ("soloModePFLButton", 20000, projectWindow)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("soloModePFLButton", projectWindow)) << projectWindow << " closed again by itself";
    EXPECT_EQ (app.getText ("soloModePFLButton", projectWindow), "Listen via PFL Bus");
    ASSERT_TRUE (app.click ("Osc Control", projectWindow).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("enableOsc", projectWindow); }));
    EXPECT_EQ (app.getText ("status", projectWindow), "Status:\nOSC not enabled");

    const auto input = freePort (true);
    const auto feedbackPort = freePort (true);
    const auto dumped = app.getHome().getChildFile ("oscdump.txt");
    velmora::test::Subprocess dump;
    velmora::test::Subprocess::Options dumpOptions;
    dumpOptions.command = { "oscdump", "-L", juce::String (feedbackPort) };
    dumpOptions.output = dumped;
    ASSERT_TRUE (dump.start (dumpOptions)) << dump.getError();
    ASSERT_TRUE (app.waitUntil ([&] { return ! programSockets ((int) dump.getPid(), "udp", feedbackPort).isEmpty()
                                             || ! programSockets ((int) dump.getPid(), "udp6", feedbackPort).isEmpty(); }));

    ASSERT_TRUE (enter ("inputPort", juce::String (input), projectWindow));
    ASSERT_TRUE (enter ("hostIp", "127.0.0.1", projectWindow));
    ASSERT_TRUE (enter ("outputPort", juce::String (feedbackPort), projectWindow));
    EXPECT_TRUE (programSockets (pid, "udp", input).isEmpty()) << "a switched-off remote bound its new port";

    ASSERT_TRUE (app.click ("enableOsc", projectWindow).ok());
    EXPECT_TRUE (app.waitForText ("status", "Status:\nInput connected\nOutput connected\n", 10000, projectWindow))
        << app.getText ("status", projectWindow).quoted();
    EXPECT_EQ (programSockets (pid, "udp", input), juce::StringArray ("0100007F:" + juce::String::toHexString (input).toUpperCase()))
        << "the remote listens on loopback only";

    // A tempo sent to the remote comes back as feedback at the host and port typed in.
    juce::ChildProcess send;
    ASSERT_TRUE (send.start (juce::StringArray { "oscsend", "127.0.0.1", juce::String (input), "/Transport/Tempo", "f", "97" }));
    send.waitForProcessToFinish (10000);

    EXPECT_TRUE (app.waitUntil ([&] { return dumped.loadFileAsString().contains ("/Transport/Tempo f 97"); }, 10000))
        << dumped.loadFileAsString();
    dump.kill();

    // A field has the keyboard focus and keeps Escape for itself: OK closes the window.
    ASSERT_TRUE (app.click ("okButton", projectWindow).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return ! isOpen (projectWindow); }));

    // The remote's own dialog shows the same remote.
    ASSERT_TRUE (invokeCommand ("100503"));
    ASSERT_TRUE (app.waitForComponent ("status", 20000, oscWindow)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("status", oscWindow)) << oscWindow << " closed again by itself";
    EXPECT_EQ (app.getText ("status", oscWindow), "Status:\nInput connected\nOutput connected\n");
    EXPECT_EQ (app.getText ("inputPort", oscWindow), juce::String (input));
    EXPECT_TRUE (app.getText ("addressList", oscWindow).startsWith ("Local Ip Address:\n\n"));
    ASSERT_TRUE (app.click ("okButton", oscWindow).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return ! isOpen (oscWindow); }));

    // Redundancy stays off until the operator switches it on.
    ASSERT_TRUE (invokeCommand ("100533"));
    ASSERT_TRUE (app.waitForComponent ("diagnostics", 20000, redundancyWindow)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("diagnostics", redundancyWindow)) << redundancyWindow << " closed again by itself";
    EXPECT_EQ (app.getText ("status", redundancyWindow), "System is running as Standalone");
    EXPECT_TRUE (app.getText ("diagnostics", redundancyWindow).endsWith ("\nStandalone."));
    EXPECT_FALSE (app.isEnabled ("primary", redundancyWindow));

    // The pair's secret, typed in, is saved in a settings file that only its owner can read.
    ASSERT_TRUE (enter ("secret", "stage secret", redundancyWindow));
    const auto settings = app.appSupportFile ("settings.xml");
    ASSERT_TRUE (app.waitUntil ([&] { return settings.loadFileAsString().contains ("stage secret"); }))
        << settings.loadFileAsString();
    struct stat info {};
    ASSERT_EQ (::stat (settings.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u) << "the secret is readable by other users";

    // The field keeps Escape for itself: the switch, which does not, takes the focus and passes it on.
    ASSERT_TRUE (app.send ("key-press", args ({ { "key", "escape" }, { "component-id", "enableRedundancy" },
                                                { "window-id", redundancyWindow } })).ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! isOpen (redundancyWindow); }));

    EXPECT_TRUE (programSockets (pid, "udp", 54152).isEmpty());
    EXPECT_TRUE (programSockets (pid, "tcp", 54182).isEmpty());
}
