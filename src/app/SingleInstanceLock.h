#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/**
    Keeps one running instance of the program per user.

    The first instance holds an exclusive lock on "instance.lock" in the per-user folder and listens on
    the local socket "instance.sock" beside it. A second start fails to take the lock, connects to that
    socket, hands over its arguments and exits. Only connections from the same user are accepted.

    The arguments travel one by one, each ended by a zero byte, so that blanks and quotes in a path
    never split or join them.

    (JUCE's own mechanism keeps one lock for all users in /var/tmp and hands over an empty command line
    on Linux, so the program uses this instead.)
*/
class SingleInstanceLock  : private juce::Thread
{
public:
    /** Receives a second start's arguments, on the message thread. */
    using ArgumentsCallback = std::function<void (const juce::StringArray&)>;

    explicit SingleInstanceLock (const juce::File& folder);
    ~SingleInstanceLock() override;

    /** Takes the lock and starts listening; false when another instance holds it. */
    bool acquire (ArgumentsCallback onArguments);

    /** Sends arguments to the instance that holds the lock; false when none answered. */
    bool sendToRunningInstance (const juce::StringArray& arguments, int timeoutMs = 3000) const;

private:
    void run() override;
    void receiveFrom (int connection);

    juce::File lockFile, socketFile;
    int lockHandle = -1, listenSocket = -1;
    ArgumentsCallback callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleInstanceLock)
};
