#pragma once

#include "e2e/TestCentre.h"
#include "support/DriverConnection.h"

#include <functional>

namespace vadozurev::e2e::test
{

/** A test centre in this process, connected to a driver's end: commands go over a real socket and run
    on this (the message) thread while the driver waits.
*/
struct CentreLink
{
    CentreLink();

    /** Sends a command and waits for its response. */
    velmora::test::DriverConnection::Reply send (const juce::String& type, const juce::var& args = {});

    /** Dispatches messages until the condition holds (false after a generous time-out). */
    static bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

    /** Runs the conversation on a thread of its own, as a driver in another process would, while this
        (the message) thread dispatches messages, so that commands may run modal loops here.
    */
    static void converseFromAnotherThread (const std::function<void()>& conversation, int timeoutMs = 30000);

    /** An object of arguments, for example args ({ { "component-id", "ok" } }). */
    static juce::var args (const juce::NamedValueSet& values);

    velmora::test::DriverConnection driver;
    TestCentre centre;
};

} // namespace vadozurev::e2e::test
