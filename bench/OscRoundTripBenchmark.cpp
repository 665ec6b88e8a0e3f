// Measures the OSC round trip of the global remote: a client sends "/StatusPoll" to the remote on
// 127.0.0.1, the remote's receiving thread parses it, the message thread dispatches it and answers
// "/DSPmeter" to the client's port. Prints the distribution over many polls (one at a time, each after
// the answer before has come) and whether the 99th percentile stays under the goal of 2 ms. Run by hand:
//   velmora_osc_roundtrip_bench [polls]        (default: 1000)

#include "BenchSession.h"
#include "Percentile.h"

#include "app/ApiController.h"
#include "app/DataModule.h"
#include "controllers/GlobalOscController.h"
#include "engine/AudioCore.h"

#include <juce_osc/juce_osc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

constexpr double goalMs = 2.0;

int findFreePort()
{
    juce::DatagramSocket probe (false);
    probe.bindToPort (0, "127.0.0.1");
    return probe.getBoundPort();
}

/** Polls from its own thread and takes the answers on the receiver's own thread, so that the message
    thread runs the program's real dispatch loop, which wakes as soon as a message is posted. */
class Poller  : public juce::Thread,
                private juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>
{
public:
    Poller (int remotePort, int n) : juce::Thread ("OSC poller"), port (remotePort), numPolls (n)
    {
        receiver.addListener (this);
    }

    ~Poller() override  { receiver.removeListener (this); }

    bool listen (int answerPort)  { return receiver.connect (answerPort); }

    void run() override
    {
        juce::OSCSender sender;

        if (sender.connect ("127.0.0.1", port))
        {
            for (int i = 0; i < numPolls && ! threadShouldExit(); ++i)
            {
                answered.reset();
                const auto sent = juce::Time::getMillisecondCounterHiRes();
                sender.send ("/StatusPoll");

                if (! answered.wait (10000))
                {
                    failed = true;
                    break;
                }

                times.push_back (answerMs - sent);
            }
        }
        else
        {
            failed = true;
        }

        juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    }

    std::vector<double> times;
    bool failed = false;

private:
    void oscMessageReceived (const juce::OSCMessage& message) override
    {
        if (message.getAddressPattern().toString() == "/DSPmeter")
        {
            answerMs = juce::Time::getMillisecondCounterHiRes();
            answered.signal();
        }
    }

    juce::OSCReceiver receiver;
    juce::WaitableEvent answered;
    std::atomic<double> answerMs { 0 };
    const int port, numPolls;
};

int run (int numPolls)
{
    DataModule::Ptr dataModule (new DataModule());
    ApiController api (dataModule);
    apiController = &api;

    // The answer needs a load above 0; the tracker would replace it with the device's.
    auto& tracker = dataModule->getAudioCore().getProcessingTimeTracker();
    tracker.stopTimer();
    tracker.load = 0.25;

    const int answerPort = findFreePort();
    auto& remote = dataModule->getGlobalOscController();
    remote.setInputPort (findFreePort());
    remote.setOutputTarget ("127.0.0.1", answerPort);
    remote.setEnabled (true);

    Poller poller (remote.inputPort, numPolls);

    if (! remote.isInputConnected() || ! poller.listen (answerPort))
    {
        std::printf ("could not bind the ports\n");
        return 1;
    }

    poller.startThread();
    juce::MessageManager::getInstance()->runDispatchLoop();
    poller.stopThread (10000);
    remote.setEnabled (false);
    apiController = nullptr;

    if (poller.failed || poller.times.empty())
    {
        std::printf ("a poll was never answered\n");
        return 1;
    }

    auto& times = poller.times;
    std::sort (times.begin(), times.end());
    std::printf ("\"/StatusPoll\" to \"/DSPmeter\" over %d polls (ms): min %.3f  p50 %.3f  p90 %.3f  p99 %.3f  max %.3f\n",
                 (int) times.size(), times.front(), percentile (times, 50), percentile (times, 90), percentile (times, 99), times.back());

    printP99Goal (times, goalMs);
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    BenchSession session;

    if (! session.start (false))
        return 1;

    return run (argc > 1 ? std::max (1, std::atoi (argv[1])) : 1000);
}
