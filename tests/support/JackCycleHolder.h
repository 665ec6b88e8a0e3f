#pragma once

#include "support/JackTestClient.h"
#include "support/Subprocess.h"

namespace velmora::test
{

/** A JACK client in a process of its own (jack_metro) on the server of this process: stopped, it holds
    up every cycle of a synchronous test server, and such a server refuses new clients ("Driver is not
    running") once it has run no cycle for 5 s. Deleting it kills the process.
*/
class JackCycleHolder
{
public:
    /** Starts it and waits until it takes part in the cycles, which is when the server connects its
        port to the client's audio input of that index (the server connects the ports of active
        clients only). False, with the reason in getError(), when it does not come up within 10 s.
    */
    bool start (JackTestClient& client, int audioInput);
    const juce::String& getError() const noexcept       { return error; }

    /** Stops the holder's process, and with it the server's cycles. */
    void hold();

    /** Lets the holder's process, and the server's cycles, go on. */
    void release();

private:
    Subprocess process;
    juce::String error;
};

} // namespace velmora::test
