// The transport panel of the real program following a MIDI beat clock that a test client sends on a
// private JACK dummy server: the sync button lights while clock following is on, the clock's start
// lights the play button, and the tempo shown moves to the clock's tempo. The clock keeps its input when
// "New Project" and the MIDI page's "Load Default" make the MIDI devices anew.

#include "engine/JackDeviceSetup.h"
#include "support/AppDriver.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "support/ProgramJackPorts.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"

#include <gtest/gtest.h>

using namespace velmora::test;

namespace
{
    constexpr double clockBpm = 150.0;
    constexpr int clockSeconds = 4;

    /** A project whose transport follows the clock of the first MIDI input (device 10), measured as an
        average, stopped at 120 BPM. Its last state, recalled at the end of a load, holds the same
        transport, as that of a project saved in that state does. */
    juce::File writeClockProject (const juce::File& file)
    {
        juce::ValueTree root ("VelmoraProjectFile", { { "isTemplate", false } });
        root.appendChild (juce::ValueTree ("TempoAndSync", { { "Tempo", 120.0 }, { "Playing", false }, { "TimeSigNum", 4 },
                                                             { "TimeSigDenum", 4 }, { "MidiClockActive", true },
                                                             { "MidiClockDevice", 10 }, { "MidiClockAverage", true } }),
                          nullptr);
        root.appendChild (juce::ValueTree ("GlobalSnapshot", {},
                                           { juce::ValueTree ("TempoAndSync", { { "Tempo", 120.0 }, { "Playing", false },
                                                                                { "MidiClockActive", true },
                                                                                { "TimeSigNum", 4 }, { "TimeSigDenum", 4 } }) }),
                          nullptr);
        juce::FileOutputStream out (file);
        root.writeToStream (out);
        return file;
    }

    /** MIDI start, then the timing clocks (24 a beat) of that many seconds at the tempo. */
    juce::MidiBuffer clockMessages (bool withStart, double bpm)
    {
        juce::MidiBuffer events;
        const auto samplesPerClock = JackTestServer::sampleRate * 60.0 / (bpm * 24.0);

        if (withStart)
            events.addEvent (juce::MidiMessage::midiStart(), 0);

        for (int i = 0; i < (int) (clockSeconds * bpm / 60.0 * 24.0); ++i)
            events.addEvent (juce::MidiMessage::midiClock(), 1 + juce::roundToInt (samplesPerClock * i));

        return events;
    }

    /** The clock's sender is on the server before the program starts, so that the program's first MIDI
        input is its port. */
    struct MidiClockOnJack  : public ::testing::Test
    {
        JackTestServer server;
        JackTestClient clock;
        AppDriver app;

        void SetUp() override
        {
            ASSERT_TRUE (server.start()) << server.getError();
            ASSERT_TRUE (clock.open (server.getName(), "tester", { 0, 0, 0, 1 })) << clock.getError();

            app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", server.getName());
            SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" }, { "ShowSaveDialogOnClose", "0" } });
            storeJackDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"));
            ASSERT_TRUE (app.start ({ "splash" })) << app.getError() << app.getProgramOutput();
            ASSERT_TRUE (app.waitForComponent ("Transport & Tempo", 20000, "MainWindow")) << app.getProgramOutput();
        }

        void TearDown() override
        {
            clock.close();
        }

        /** Whether the spot inside a transport button's frame shows about that colour (the button
            draws its background a little lighter or darker with its state). */
        bool buttonShows (const char* buttonId, juce::Colour colour)
        {
            const auto image = app.getScreenshot (buttonId);
            const auto shown = image.isValid() ? image.getPixelAt (3, 3) : juce::Colour();
            return std::abs (shown.getRed() - colour.getRed()) < 16 && std::abs (shown.getGreen() - colour.getGreen()) < 16
                && std::abs (shown.getBlue() - colour.getBlue()) < 16;
        }

        bool syncButtonLit()    { return buttonShows ("midiSyncButton", juce::Colour (0xffff097a)); }

        /** Unrolls the transport panel, whose sync button then shows. */
        void unrollTransportPanel()
        {
            AppDriver::Gesture unroll;
            unroll.point = juce::Point<float> (13.0f, 11.0f);
            ASSERT_TRUE (app.mouseGesture ("Transport & Tempo", unroll, "MainWindow").ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.isVisible ("midiSyncButton"); }));
        }

        /** Plays the clock at that tempo, the first run with a start, until the panel shows the tempo;
            false, with the tempi shown meanwhile, when it never does. */
        bool tempoFollowsClock (double bpm, juce::StringArray& tempiShown)
        {
            auto started = false;

            return app.waitUntil ([&]
            {
                if (clock.playMidi (0, clockMessages (! started, bpm)) < 0)
                    return false;

                started = true;

                // The clocks of a few seconds go out while the panel is read.
                return app.waitUntil ([&]
                {
                    const auto shown = app.getText ("tempoLabel");
                    tempiShown.addIfNotAlreadyThere (shown);
                    return std::abs (shown.getDoubleValue() - bpm) < 1.0;
                }, clockSeconds * 1000);
            }, 40000);
        }
    };
}

TEST_F (MidiClockOnJack, TheTransportPanelFollowsTheClocksStartAndTempo)
{
    const auto project = writeClockProject (app.getHome().getChildFile ("Clocked.rack2"));
    ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } })).ok()) << app.getProgramOutput();

    // The panel unrolled: stopped at the project's tempo, the sync button lit.
    unrollTransportPanel();
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_TRUE (app.waitForText ("tempoLabel", "120.0")) << app.getText ("tempoLabel");
    EXPECT_TRUE (app.waitUntil ([&] { return syncButtonLit(); })) << "the sync button is not lit";

    // The clock starts the transport and takes the tempo over.
    juce::StringArray tempiShown;
    EXPECT_TRUE (tempoFollowsClock (clockBpm, tempiShown)) << "tempi shown: " << tempiShown.joinIntoString (" ") << "\n" << app.getProgramOutput();
    EXPECT_TRUE (app.waitUntil ([&] { return app.getText ("timeLabel") != "00:00:00"; })) << "the clock's start did not start the transport";

    // The sync button switches clock following off, and goes dark with it.
    ASSERT_TRUE (app.click ("midiSyncButton").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! syncButtonLit(); })) << "the sync button stayed lit";
}

// "New Project" and then "Load Default" on the MIDI page (with the setup stored by "Use As Default")
// make the MIDI devices anew: the clock keeps its input, the first, and still drives the tempo.
TEST_F (MidiClockOnJack, TheClockKeepsItsInputWhenNewProjectAndLoadDefaultMakeTheDevicesAnew)
{
    const auto project = writeClockProject (app.getHome().getChildFile ("Clocked.rack2"));
    ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } })).ok()) << app.getProgramOutput();
    unrollTransportPanel();
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (app.waitUntil ([&] { return syncButtonLit(); })) << "the project did not load";

    // The new project has clock following off; the user switches it on again.
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100010" } })).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return ! syncButtonLit(); }, 20000)) << "no new project";
    ASSERT_TRUE (app.click ("midiSyncButton").ok());
    ASSERT_TRUE (app.waitUntil ([&] { return syncButtonLit(); })) << "the sync button is not lit";

    juce::StringArray tempiShown;
    EXPECT_TRUE (tempoFollowsClock (clockBpm, tempiShown)) << "after New Project, tempi shown: " << tempiShown.joinIntoString (" ")
                                                           << "\n" << app.getProgramOutput();

    // The MIDI page of the options: "Use As Default", then "Load Default" and its question's OK.
    const juce::String optionsWindow ("Audio & Midi Options"), question ("Load Default Midi Devices");
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100510" } })).ok());
    ASSERT_TRUE (app.waitForComponent ("MIDI Devices", 20000, optionsWindow)) << app.getProgramOutput();
    ASSERT_TRUE (app.click ("MIDI Devices", optionsWindow).ok());
    ASSERT_TRUE (app.waitForComponent ("SaveDefaultButton", 10000, optionsWindow));
    ASSERT_TRUE (app.click ("SaveDefaultButton", optionsWindow).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return juce::parseXML (app.appSupportFile ("DefaultMidiDeviceSetup.xml")) != nullptr; }, 10000));

    ASSERT_TRUE (app.click ("RestoreDefaultButton", optionsWindow).ok());
    ASSERT_TRUE (app.waitForComponent ("OK", 10000, question));
    ASSERT_TRUE (app.staysVisible ("OK", question)) << "the question closed again by itself";
    ASSERT_TRUE (app.click ("OK", question).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return app.countComponents ({}, question) == 0; }, 10000));

    // A slower clock: the tempo shown follows it down, and clock following stays on.
    constexpr double slowerBpm = 100.0;
    tempiShown.clear();
    EXPECT_TRUE (tempoFollowsClock (slowerBpm, tempiShown)) << "after Load Default, tempi shown: " << tempiShown.joinIntoString (" ")
                                                            << "\n" << app.getProgramOutput();
    EXPECT_TRUE (app.holdsFor ([&] { return syncButtonLit(); })) << "clock following went off";
}
