/*
 * Uses a file lock to decide which process is the first instance, and a Unix socket to carry the
 * arguments of later starts to it. acquire() takes the lock, binds the socket and starts the
 * listener thread; run() accepts one connection at a time, and receiveFrom() reads it, queues the
 * callback on the message thread and answers with one byte. sendToRunningInstance() is the other
 * end, for a process whose acquire() returned false. The callback and the listening socket are set
 * before the thread starts and stay unchanged until it has been stopped, so the thread reads them
 * without a mutex.
 */
#include "app/SingleInstanceLock.h"

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    constexpr size_t maxCommandLineBytes = 64 * 1024;

    bool makeAddress (const juce::File& file, sockaddr_un& address)
    {
        auto path = file.getFullPathName().toStdString();
        address = {};
        address.sun_family = AF_UNIX;

        // The path needs a terminating zero, which the cleared address supplies, so a path that
        // would fill sun_path completely is refused too: with 108 bytes on Linux, 107 is the
        // longest.
        if (path.size() >= sizeof (address.sun_path))
            return false;

        std::copy (path.begin(), path.end(), address.sun_path);
        return true;
    }

    // juce::File::deleteFile() takes a socket for a folder (its mode shares the folder's bit) and fails.
    void removeSocketFile (const juce::File& file)
    {
        ::unlink (file.getFullPathName().toRawUTF8());
    }
}

SingleInstanceLock::SingleInstanceLock (const juce::File& folder)
    : juce::Thread ("SingleInstanceListener"),
      lockFile (folder.getChildFile ("instance.lock")),
      socketFile (folder.getChildFile ("instance.sock"))
{
}

SingleInstanceLock::~SingleInstanceLock()
{
    // The idle listener wakes from poll() every 200 ms to look at its exit flag, well within this
    // limit.
    stopThread (2000);

    if (listenSocket >= 0)
    {
        ::close (listenSocket);
        // Removed while the lock is still held, so no new instance can have bound its own socket
        // under this name yet.
        removeSocketFile (socketFile);
    }

    if (lockHandle >= 0)
        ::close (lockHandle); // releases the lock
}

bool SingleInstanceLock::acquire (ArgumentsCallback onArguments)
{
    jassert (lockHandle < 0);
    lockFile.getParentDirectory().createDirectory();

    // O_CLOEXEC keeps the handle out of programs started from here; one that inherited it would go
    // on holding the lock after this process had ended.
    lockHandle = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

    if (lockHandle < 0)
        return true; // without a lock file there is nothing to share; run alone rather than not at all

    // LOCK_NB fails at once instead of waiting. The kernel drops the lock when its holder ends,
    // even by a crash, so a lock file left on disk blocks nobody.
    if (::flock (lockHandle, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (lockHandle);
        lockHandle = -1;
        return false;
    }

    callback = std::move (onArguments);

    sockaddr_un address;
    // From here on a failure still returns true: the lock is held and this is the first instance,
    // it just does not hear from later ones.
    if (! makeAddress (socketFile, address))
        return true;

    listenSocket = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenSocket < 0)
        return true;

    // A socket file left by a crashed instance is stale: the lock proves nobody listens on it.
    removeSocketFile (socketFile);

    if (::bind (listenSocket, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
         || ::listen (listenSocket, 4) != 0)
    {
        ::close (listenSocket);
        listenSocket = -1;
        return true;
    }

    startThread();
    return true;
}

bool SingleInstanceLock::sendToRunningInstance (const juce::StringArray& arguments, int timeoutMs) const
{
    sockaddr_un address;
    if (! makeAddress (socketFile, address))
        return false;

    // The running instance may be starting up and not listening yet.
    auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        auto s = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return false;

        if (::connect (s, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
        {
            std::string text;

            // The extra byte takes in the string's own terminating zero: "a b" and "c" become six
            // bytes, and an empty argument becomes a single zero.
            for (auto& argument : arguments)
                text.append (argument.toRawUTF8(), argument.getNumBytesAsUTF8() + 1);

            auto* data = text.data();
            auto remaining = std::min (text.size(), maxCommandLineBytes);
            bool ok = true;

            while (ok && remaining > 0)
            {
                // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a
                // broken connection into an error result instead of a signal that would end the
                // process.
                auto written = ::send (s, data, remaining, MSG_NOSIGNAL);
                ok = written > 0;
                data += ok ? written : 0;
                remaining -= ok ? (size_t) written : 0;
            }

            ::shutdown (s, SHUT_WR);
            // The shutdown makes the receiver's recv() return 0, which ends its reading. A
            // connection closed without the answering byte counts as not delivered.
            char ack = 0;
            ok = ok && ::recv (s, &ack, 1, 0) == 1;
            ::close (s);
            return ok;
        }

        ::close (s);

        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (50);
    }
}

void SingleInstanceLock::run()
{
    while (! threadShouldExit())
    {
        pollfd p { listenSocket, POLLIN, 0 };

        if (::poll (&p, 1, 200) <= 0)
            continue;

        auto connection = ::accept4 (listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;

        receiveFrom (connection);
        ::close (connection);
    }
}

void SingleInstanceLock::receiveFrom (int connection)
{
    ucred peer {};
    socklen_t length = sizeof (peer);

    // The kernel supplies the user id of the connecting process, so it does not depend on anything
    // the peer sends.
    if (::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid())
        return;

    std::string text;
    char buffer[4096];
    auto deadline = juce::Time::getMillisecondCounter() + 2000;

    // Reading ends at the peer's shutdown, at the size limit or after two seconds, so a silent
    // peer cannot hold the listener for good.
    while (text.size() < maxCommandLineBytes && juce::Time::getMillisecondCounter() < deadline)
    {
        pollfd p { connection, POLLIN, 0 };
        if (::poll (&p, 1, 200) <= 0)
            continue;

        auto received = ::recv (connection, buffer, sizeof (buffer), 0);
        if (received <= 0)
            break;

        text.append (buffer, (size_t) received);
    }

    juce::StringArray arguments;

    // Only text ended by a zero becomes an argument; an unfinished tail is dropped. For "/a b",
    // zero, "x", zero the ends found are 4 and 6, which gives "/a b" and "x".
    for (size_t start = 0, end; (end = text.find ('\0', start)) != std::string::npos; start = end + 1)
        arguments.add (juce::String::fromUTF8 (text.data() + start, (int) (end - start)));

    // The lambda gets its own copies, as this object may be gone when the message thread runs it.
    auto onArguments = callback;
    juce::MessageManager::callAsync ([onArguments, arguments] { onArguments (arguments); });

    // Acknowledged once queued, so whatever the second start's caller does next comes after it.
    char ack = 1;
    ::send (connection, &ack, 1, MSG_NOSIGNAL);
}
