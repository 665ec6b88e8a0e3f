#include "controllers/OscInputSocket.h"
#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"

#include <cstring>
#include <sys/socket.h>

namespace
{
    constexpr int maxDatagramSize = 65535;
    constexpr size_t maxWaitingAddresses = 4096;
    constexpr int maxBundleDepth = 8;

    /** The framework makes a port reusable, which would let another program bind it too and take our
        datagrams; the port is ours alone. */
    std::unique_ptr<juce::DatagramSocket> bindExclusively (int port, const juce::String& address)
    {
        auto socket = std::make_unique<juce::DatagramSocket> (false);
        const int off = 0;
        ::setsockopt (socket->getRawSocketHandle(), SOL_SOCKET, SO_REUSEADDR, &off, sizeof (off));

        return socket->bindToPort (port, address) ? std::move (socket) : nullptr;
    }
}

//==============================================================================
/** Reads the bound socket, notes the addresses and passes each datagram on unchanged. */
class OscInputSocket::Relay  : public juce::Thread
{
public:
    Relay (OscInputSocket& o, int port)  : juce::Thread ("OSC input relay"), owner (o), relayPort (port)
    {
        buffer.resize ((size_t) maxDatagramSize);
    }

    ~Relay() override   { stopThread (2000); }

    void run() override
    {
        while (! threadShouldExit())
        {
            if (owner.socket->waitUntilReady (true, 100) <= 0)
                continue;

            const auto size = owner.socket->read (buffer.data(), maxDatagramSize, false);

            if (size <= 0)
                continue;

            // Noted first: the receiver delivers the message only after it has the datagram.
            owner.noteAddresses (buffer.data(), size, 0);
            owner.socket->write (loopbackAddress, relayPort, buffer.data(), size);
        }
    }

private:
    OscInputSocket& owner;
    const int relayPort;
    std::vector<char> buffer;
};

//==============================================================================
OscInputSocket::OscInputSocket (juce::OSCReceiver& r, bool keepAddressesAsSent)
    : receiver (r), keepAddresses (keepAddressesAsSent)
{
}

OscInputSocket::~OscInputSocket()
{
    close();
}

bool OscInputSocket::bind (int port, const juce::String& address)
{
    close();

    if (! juce::isPositiveAndBelow (port, 65536))
        return false;

    auto newSocket = bindExclusively (port, address);

    if (newSocket == nullptr)
        return false;

    if (! keepAddresses)
    {
        if (! receiver.connectToSocket (*newSocket))
            return false;

        socket = std::move (newSocket);
        return true;
    }

    auto inner = bindExclusively (0, loopbackAddress);

    if (inner == nullptr || ! receiver.connectToSocket (*inner))
        return false;

    socket = std::move (newSocket);
    relayed = std::move (inner);
    relay = std::make_unique<Relay> (*this, relayed->getBoundPort());
    relay->startThread();
    return true;
}

void OscInputSocket::close()
{
    if (socket == nullptr)
        return;

    // The receiver's thread and the relay read the sockets: they stop before the sockets close.
    receiver.disconnect();
    relay.reset();
    relayed.reset();
    socket.reset();

    const std::lock_guard<std::mutex> lock (addressLock);
    sentAddresses.clear();
}

void OscInputSocket::noteAddresses (const char* data, int size, int depth)
{
    // A bundle: "#bundle", a time tag, then elements each led by its big-endian size.
    if (size >= 16 && std::memcmp (data, "#bundle", 8) == 0)
    {
        for (int position = 16; position + 4 <= size && depth < maxBundleDepth;)
        {
            const auto elementSize = (int) juce::ByteOrder::bigEndianInt (data + position);
            position += 4;

            if (elementSize <= 0 || elementSize > size - position)
                return;

            noteAddresses (data + position, elementSize, depth + 1);
            position += elementSize;
        }

        return;
    }

    const auto length = (int) ::strnlen (data, (size_t) size);

    if (size < 1 || data[0] != '/' || length == size)
        return;

    const std::lock_guard<std::mutex> lock (addressLock);

    if (sentAddresses.size() < maxWaitingAddresses)
        sentAddresses.push_back (juce::String::fromUTF8 (data, length));
}

juce::String OscInputSocket::takeAddressAsSent (const juce::OSCMessage& message)
{
    const auto parsed = message.getAddressPattern().toString();
    const std::lock_guard<std::mutex> lock (addressLock);

    // Addresses of datagrams the receiver could not read come first: they are passed over.
    for (auto it = sentAddresses.begin(); it != sentAddresses.end(); ++it)
    {
        if (it->trimCharactersAtEnd ("/") == parsed)
        {
            auto sent = *it;
            sentAddresses.erase (sentAddresses.begin(), it + 1);
            return sent;
        }
    }

    return parsed;
}

juce::String OscInputSocket::getListenAddress()
{
    const bool everyInterface = appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::oscListenOnAllInterfaces, false);
    return everyInterface ? juce::String() : loopbackAddress;
}
