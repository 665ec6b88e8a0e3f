#include "engine/MessageThreadCheck.h"

bool MessageThreadCheck::isMessageThread() noexcept
{
    // Once the message manager exists, a thread's answer never changes (the program never moves the
    // message thread), so each thread pays the framework's locked check once.
    enum Answer : char { unknown, yes, no };
    static thread_local Answer known = unknown;

    if (known != unknown)
        return known == yes;

    auto* manager = juce::MessageManager::getInstanceWithoutCreating();

    if (manager == nullptr)
        return false;

    const auto isMessageThread = manager->isThisTheMessageThread();
    known = isMessageThread ? yes : no;
    return isMessageThread;
}
