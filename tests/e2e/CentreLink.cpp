/*
 * Joins the two ends inside one process: the driver's port goes to the centre as a command-line
 * argument, so the driver member has to be built first. Sending blocks the caller for up to 5
 * seconds.
 */
#include "e2e/CentreLink.h"

#include <atomic>
#include <thread>

namespace vadozurev::e2e::test
{

CentreLink::CentreLink()
    : centre (0, juce::StringArray ("--e2e-test-port=" + juce::String (driver.getPort())))
{
    driver.waitForConnection (5000);
}

velmora::test::DriverConnection::Reply CentreLink::send (const juce::String& type, const juce::var& arguments)
{
    return driver.send (type, arguments, 5000);
}

bool CentreLink::dispatchUntil (const std::function<bool()>& condition, int timeoutMs)
{
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // The condition is tested before the deadline, so one that already holds returns true without
    // dispatching anything.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

void CentreLink::converseFromAnotherThread (const std::function<void()>& conversation, int timeoutMs)
{
    std::atomic<bool> finished { false };

    std::thread driverThread ([&]
    {
        conversation();
        finished = true;
    });

    dispatchUntil ([&] { return finished.load(); }, timeoutMs);
    // The thread uses finished and the conversation by reference, so it must end before this
    // returns.
    driverThread.join();
}

juce::var CentreLink::args (const juce::NamedValueSet& values)
{
    auto object = std::make_unique<juce::DynamicObject>();

    for (auto& entry : values)
        object->setProperty (entry.name, entry.value);

    // The var takes a counted reference to the object, so the unique_ptr must give it up.
    return object.release();
}

} // namespace vadozurev::e2e::test
