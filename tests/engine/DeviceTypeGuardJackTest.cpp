// Opening a JACK client takes five descriptors, and libjack ends the process when it finds exactly
// four: neither the audio device types nor the MIDI ports open one while the process is that short.

#include "engine/DeviceTypeGuard.h"
#include "engine/EngineTestProcessor.h"
#include "engine/MidiPortLayer.h"
#include "support/DescriptorShortage.h"
#include "support/JackTestServer.h"

#include <gtest/gtest.h>

using velmora::test::DescriptorShortage;
using velmora::test::JackTestServer;

TEST (DeviceTypeGuardJack, NoJackClientOpensWhileDescriptorsAreShortAndEachOpensOnceTheyAreBack)
{
    JackTestServer server;
    ASSERT_TRUE (server.start()) << server.getError();
    // This comes before the guard and the MIDI layer are made, so that the clients opened below go
    // to this server.
    server.makeDefaultForThisProcess();

    DeviceTypeGuard jack (std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()));
    MidiPortLayer midi;
    // Declared last, so it is destroyed first and puts the previous logger back while the guard
    // and the MIDI layer still exist.
    velmora::test::LogCapture log;

    {
        // The shortage lasts only as long as this block; the calls after it count on descriptors
        // being free again.
        DescriptorShortage shortage (0, 4);
        ASSERT_TRUE (shortage.apply());

        jack.scanForDevices();
        // The second scan shows that the message is logged once per shortage, not once per scan.
        jack.scanForDevices();
        EXPECT_TRUE (jack.getDeviceNames (false).isEmpty());
        EXPECT_EQ (jack.createDevice ("system", "system"), nullptr);

        EXPECT_FALSE (midi.openJack ("Velmora MIDI"));
        EXPECT_EQ (midi.getJackError(), "Too many open files to open a JACK client");
    }

    // The whole list is compared, so the refused MIDI opening must add no line of its own; its
    // reason comes from getJackError().
    EXPECT_EQ (log.take(), juce::StringArray ("AudioCore: too many open files: JACK devices are not looked for until descriptors are free again"))
        << "told once for the shortage";

    // The scans during the shortage left the list empty, so a new one is needed to find the
    // device.
    jack.scanForDevices();
    EXPECT_TRUE (jack.getDeviceNames (false).contains ("system"));
    std::unique_ptr<juce::AudioIODevice> device (jack.createDevice ("system", "system"));
    ASSERT_NE (device, nullptr);
    // The mask 3 is binary 11, which asks for outputs 0 and 1, while the empty mask asks for no
    // inputs. An empty string means success.
    EXPECT_EQ (device->open ({}, juce::BigInteger (3), JackTestServer::sampleRate, JackTestServer::periodFrames), juce::String());
    device->close();

    EXPECT_TRUE (midi.openJack ("Velmora MIDI")) << midi.getJackError();
    midi.closeJack();
}
