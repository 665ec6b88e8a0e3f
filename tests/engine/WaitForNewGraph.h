#pragma once

#include "app/DispatchMessages.h"
#include "support/JackTestClient.h"

#include <gtest/gtest.h>

namespace velmora::test
{
    /** Delivers the router's pending changes, which rebuild the processing graph, and lets the server
        run a few cycles with the new graph (seen by the test client): what the server carries from
        then on goes through it. */
    inline void waitForNewGraph (const JackTestClient& client)
    {
        ASSERT_TRUE (deliverPendingMessages());
        ASSERT_TRUE (client.waitForCycles (3)) << "the server stopped";
    }
}
