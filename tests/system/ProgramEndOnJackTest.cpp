// The end of a test's program on JACK: its clients leave the server before it is killed, so that the
// test's own client and the server stop at once afterwards.

#include "GainProgramOnJack.h"

#include <thread>

using namespace velmora::test;

namespace
{
    struct ProgramEndOnJack  : public GainProgramOnJack {};

    bool programHasPorts (JackTestClient& tester)
    {
        for (auto midi : { false, true })
            for (auto outputs : { false, true })
                for (auto& port : tester.getPortNames (midi, outputs))
                    if (port.startsWith (programJackClient + ":"))
                        return true;

        return false;
    }
}

TEST_F (ProgramEndOnJack, TheProgramsPortsLeaveTheServerBeforeItIsKilled)
{
    ASSERT_TRUE (programHasPorts (tester));

    app.end();

    EXPECT_FALSE (app.isRunning());
    EXPECT_TRUE (JackTestClient::waitFor ([&] { return ! programHasPorts (tester); }, 10000));

    // A client killed in the middle of a cycle stalls the server for minutes: closing waits for it.
    juce::WaitableEvent closed;
    std::thread closer ([&] { tester.close(); closed.signal(); });

    // A server gone ends the client's wait for it.
    if (! closed.wait (30000))
    {
        ADD_FAILURE() << "the server still waits for the program's client";
        server.stop();
    }

    closer.join();
}
