// Sends notes and controller messages from a JACK client of its own into the program's MIDI input, on a
// private JACK dummy server, and counts what the input device's listeners receive (on the MIDI thread)
// and how many cues their learned triggers fire (on the message thread). Every message sent matches one
// trigger of a cue list on that device, so each must arrive and fire once: none may be lost.
//
// Two phases: a steady stage rate, one message a millisecond, and bursts of 100 messages in one period
// every 50 ms, as a controller's sweep or a sequencer's chord sends them. The server waits for late
// clients in each cycle, as the tests' server does; with --async it runs as a device does, without
// waiting. Run by hand:
//   velmora_midi_input_bench [messages] [--async]       (default: 10000; 40 % steady, 60 % in bursts)

#include "BenchSession.h"

#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "cues/CueList.h"
#include "cues/CueListListener.h"
#include "cues/CueListManager.h"
#include "cues/CueMidiTrigger.h"
#include "engine/AudioCore.h"
#include "engine/MidiHandler.h"
#include "engine/MidiInputDevice.h"
#include "engine/MidiInputDeviceList.h"
#include "support/JackTestClient.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{

using velmora::test::JackTestClient;

constexpr int numNotes = 16, numControllers = 16, firstNote = 60, firstController = 20;
constexpr int burstSize = 100;
constexpr int burstSpacingMs = 50;
constexpr int steadySpacingMs = 1;
constexpr int maxEventsPerHandOver = 2000;     // well within the test client's queue

/** The message with that index: notes and controllers in turn, each matching one cue's trigger. */
juce::MidiMessage messageFor (int index)
{
    const auto which = (index / 2) % numNotes;

    return index % 2 == 0 ? juce::MidiMessage::noteOn (1, firstNote + which, (juce::uint8) 100)
                          : juce::MidiMessage::controllerEvent (1, firstController + which, 127);
}

/** Counts every message the input device hands its listeners. */
struct ReceivedCounter  : public MidiListener
{
    void handleIncomingMidiMessage (MidiInputDevice*, const juce::MidiMessage&) override    { ++received; }
    std::atomic<int> received { 0 };
};

struct FiredCounter  : public CueListListener
{
    void cueListChanged (int type, int) override
    {
        if (type == CueListListener::cueFired)
            ++fired;
    }

    int fired = 0;
};

/** Hands the events to the client in parts its queue holds, each part once the one before has gone
    out; returns false when the client refused one. */
bool play (JackTestClient& client, const juce::Array<int>& sampleOffsets, int& nextIndex)
{
    for (int start = 0; start < sampleOffsets.size(); start += maxEventsPerHandOver)
    {
        juce::MidiBuffer part;
        const auto end = std::min (start + maxEventsPerHandOver, sampleOffsets.size());
        const auto base = sampleOffsets[start];

        for (int i = start; i < end; ++i)
        {
            const auto message = messageFor (nextIndex++);
            part.addEvent (message, sampleOffsets[i] - base);
        }

        const auto firstFrame = client.playMidi (0, part);

        if (firstFrame < 0)
            return false;

        const auto lastFrame = firstFrame + sampleOffsets[end - 1] - base;

        if (! JackTestClient::waitFor ([&] { return client.getFrameTime() > lastFrame; }, 60000))
            return false;

        client.waitForCycles (2);
    }

    return true;
}

int run (int numMessages, bool synchronous)
{
    BenchSession session;
    velmora::test::JackTestServer::Device serverDevice;
    serverDevice.synchronous = synchronous;

    if (! session.start (true, serverDevice))
        return 1;

    DataModule::Ptr dataModule (new DataModule());
    JackTestClient client;

    if (! client.open (session.getServerName(), "stage", { 0, 0, 0, 1 }))
    {
        std::printf ("%s\n", client.getError().toRawUTF8());
        return 1;
    }

    auto& handler = dataModule->getAudioCore().getMidiHandler();
    handler.resetToDefaultDevices();
    velmora::test::deliverPendingMessages();

    std::shared_ptr<MidiInputDevice> device;

    for (auto& input : handler.getInputDevices().getDevices())
        if (input->getHardwareName().contains ("stage"))
            device = input;

    if (device == nullptr || ! client.waitForCycles (3))
    {
        std::printf ("the program has no MIDI input on the client's port\n");
        return 1;
    }

    ReceivedCounter counter;
    device->addMidiListener (&counter);

    auto& manager = dataModule->getCueListManager();
    auto& list = *manager.addCueList();
    FiredCounter firedCounter;
    manager.addCueListListener (&firedCounter);

    for (int i = 0; i < numNotes + numControllers; ++i)
    {
        auto* cue = new Cue (0);
        cue->setCueNumber (juce::String (i + 1));
        list.insertCue (cue, list.getNumChildren(), false);
        cue->getMidiTrigger().setMessage (messageFor (i < numNotes ? 2 * i : 2 * (i - numNotes) + 1));
        cue->getMidiTrigger().setActive (true);
    }

    list.setMidiTriggerDevice ((juce::uint32) device->getId());

    const auto rate = client.getSampleRate();
    const auto numSteady = numMessages * 2 / 5;
    juce::Array<int> steady, bursts;

    for (int i = 0; i < numSteady; ++i)
        steady.add (juce::roundToInt (i * steadySpacingMs * rate / 1000.0));

    for (int i = 0; i < numMessages - numSteady; ++i)
        bursts.add (juce::roundToInt ((i / burstSize) * burstSpacingMs * rate / 1000.0));

    // The client plays on its own thread; the message thread meanwhile carries out the fires.
    std::atomic<bool> sent { false }, refused { false };
    const auto startMs = juce::Time::getMillisecondCounterHiRes();

    juce::Thread::launch ([&]
    {
        int index = 0;
        refused = ! (play (client, steady, index) && play (client, bursts, index));
        sent = true;
    });

    velmora::test::dispatchMessagesUntil ([&] { return sent.load(); }, 600000);
    const auto sendingMs = juce::Time::getMillisecondCounterHiRes() - startMs;

    // What is on its way arrives within a few engine ticks; a lost message never does.
    velmora::test::dispatchMessagesUntil ([&] { return firedCounter.fired >= numMessages; }, 5000);
    velmora::test::deliverPendingMessages();

    const auto received = counter.received.load();
    const auto fired = firedCounter.fired;
    std::printf ("sent %d messages (%d at one a millisecond, %d in bursts of %d every %d ms) in %.1f s, %s server\n", numMessages,
                 numSteady, numMessages - numSteady, burstSize, burstSpacingMs, sendingMs / 1000.0, synchronous ? "synchronous" : "asynchronous");
    std::printf ("received by the input's listeners: %d (%d lost)\n", received, numMessages - received);
    std::printf ("cues fired by their triggers:      %d (%d lost)\n", fired, numMessages - fired);

    const auto ok = ! refused && received == numMessages && fired == numMessages;
    std::printf ("%s\n", refused ? "the test client refused messages" : (ok ? "none lost: goal met" : "MESSAGES LOST: goal missed"));

    manager.removeCueListListener (&firedCounter);
    device->removeMidiListener (&counter);
    client.close();
    return ok ? 0 : 2;
}

} // namespace

int main (int argc, char** argv)
{
    const juce::StringArray arguments (argv + 1, argc - 1);
    const auto count = arguments.isEmpty() ? 0 : arguments[0].getIntValue();
    return run (count > 0 ? count : 10000, ! arguments.contains ("--async"));
}
