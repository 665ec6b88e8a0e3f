/*
 * Runs jack_metro as a child process, joins it to the client's audio input and freezes or thaws it
 * with signals.
 */
#include "support/JackCycleHolder.h"

#include <csignal>

namespace velmora::test
{

bool JackCycleHolder::start (JackTestClient& client, int audioInput)
{
    Subprocess::Options options;
    options.command = { "jack_metro", "-b", "120" };

    if (! process.start (options))
    {
        error = process.getError();
        return false;
    }

    // The port is named after the tempo, so "-b 120" and "metro:120_bpm" must change together.
    if (JackTestClient::waitFor ([&] { return client.connect ("metro:120_bpm", client.getAudioInputName (audioInput)); }, 10000))
        return true;

    error = "jack_metro did not come up";
    return false;
}

void JackCycleHolder::hold()        { process.sendSignal (SIGSTOP); }
void JackCycleHolder::release()     { process.sendSignal (SIGCONT); }

} // namespace velmora::test
