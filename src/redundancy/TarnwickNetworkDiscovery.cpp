#include "redundancy/TarnwickNetworkDiscovery.h"
#include "redundancy/PeerIdentity.h"

namespace
{
    // Linux sends to 255.255.255.255 only through a default route; each interface's own broadcast
    // address reaches its network without one.
    juce::StringArray defaultBroadcastTargets()
    {
        juce::StringArray targets ("255.255.255.255");

        for (auto& address : juce::IPAddress::getAllAddresses (false))
        {
            if (address == juce::IPAddress::local())
                continue;

            const auto interfaceBroadcast = juce::IPAddress::getInterfaceBroadcastAddress (address);

            if (! interfaceBroadcast.isNull())
                targets.addIfNotAlreadyThere (interfaceBroadcast.toString());
        }

        return targets;
    }
}

TarnwickNetworkDiscovery::TarnwickNetworkDiscovery()
    : TarnwickNetworkDiscovery (Config(), PeerIdentity::loadOrCreate(),
                                DiscoveryDatagram::computerNameFromHostName (juce::SystemStats::getComputerName()))
{
}

TarnwickNetworkDiscovery::TarnwickNetworkDiscovery (const Config& c, const juce::String& ownId,
                                                    const juce::String& computerName)
    : config (c),
      broadcastTargets (c.broadcastAddresses.isEmpty() ? defaultBroadcastTargets() : c.broadcastAddresses),
      authenticator (c.sharedSecret),
      peers (c.maxPeers)
{
    jassert (ownId.trim().isNotEmpty());
    self.id = ownId;
    self.name = computerName;
    self.protocol = 0;
}

TarnwickNetworkDiscovery::~TarnwickNetworkDiscovery()
{
    stopTimer();
    socket.shutdown();
}

//==============================================================================
void TarnwickNetworkDiscovery::start()
{
    // The framework makes the port reusable, which would let another program bind it too and take the
    // partner's datagrams (a backup that hears nothing takes over): the port is ours alone.
    if (! bound)
        bound = socket.setEnablePortReuse (false) && socket.bindToPort (config.listenPort, config.bindAddress);

    startTimer (tickMs);
    sendHello();
    pendingHellos = hellosAfterStart;
    sendIdMessage();
}

void TarnwickNetworkDiscovery::sendHello()
{
    broadcast (DiscoveryDatagram::buildHello());
}

DiscoveryDatagram::Sender TarnwickNetworkDiscovery::describeSelf()
{
    auto sender = self;
    lastCounter = juce::jmax (lastCounter + 1, clock());
    sender.counter = lastCounter;
    sender.hasStatus = statusTextProvider != nullptr || statusCodeProvider != nullptr;
    sender.status = statusTextProvider != nullptr ? statusTextProvider() : juce::String();
    sender.statusCode = statusCodeProvider != nullptr ? statusCodeProvider() : 0;
    return sender;
}

void TarnwickNetworkDiscovery::sendIdMessage()
{
    broadcast (DiscoveryDatagram::buildIdentity (describeSelf(), authenticator));
}

void TarnwickNetworkDiscovery::setSharedSecret (const juce::String& secret)
{
    authenticator = MessageAuthenticator (secret);
    freshness.clear();
}

void TarnwickNetworkDiscovery::sendControl (const juce::IPAddress& peerAddress, const juce::String& word)
{
    const auto datagram = DiscoveryDatagram::buildControl (describeSelf(), word, authenticator);
    socket.write (peerAddress.toString(), config.destinationPort, datagram.getData(), (int) datagram.getSize());
}

void TarnwickNetworkDiscovery::broadcast (const juce::MemoryBlock& datagram)
{
    for (auto& target : broadcastTargets)
        socket.write (target, config.destinationPort, datagram.getData(), (int) datagram.getSize());
}

juce::Array<TarnwickNetworkDiscovery::NetworkDevice> TarnwickNetworkDiscovery::getDevices() const
{
    const juce::ScopedLock sl (devicesLock);
    return peers.getDevices();
}

//==============================================================================
void TarnwickNetworkDiscovery::timerCallback()
{
    if (pendingHellos > 0)
    {
        --pendingHellos;
        sendHello();
    }

    const auto old = idMessageClock;
    idMessageClock = old + tickMs;

    if (old >= tickMs)
    {
        idMessageClock = 0;
        sendIdMessage();
    }

    readDatagrams();

    bool wentOffline;
    {
        const juce::ScopedLock sl (devicesLock);
        wentOffline = peers.sweep (clock());
    }

    if (wentOffline)
        sendChangeMessage();
}

void TarnwickNetworkDiscovery::readDatagrams()
{
    if (! bound)
        return;

    char buffer[DiscoveryDatagram::maxDatagramSize];
    bool helloHeard = false;

    // The rest waits for the next tick: a flood costs at most this many datagrams per tick.
    for (int i = 0; i < config.maxDatagramsPerTick; ++i)
    {
        if (socket.waitUntilReady (true, 0) != 1)
            break;

        juce::String senderAddress;
        int senderPort = 0;
        const auto numBytes = socket.read (buffer, (int) sizeof (buffer), false, senderAddress, senderPort);

        if (numBytes <= 0)
            break;

        handleDatagram (buffer, numBytes, senderAddress, senderPort, helloHeard);
    }

    // However many greetings arrived, one answer goes out.
    if (helloHeard)
        sendIdMessage();
}

void TarnwickNetworkDiscovery::handleDatagram (const void* data, int numBytes, const juce::String& senderAddress,
                                               int senderPort, bool& helloHeard)
{
    auto received = DiscoveryDatagram::parse (data, (size_t) numBytes, self.id, self.protocol,
                                              juce::IPAddress (senderAddress), senderPort, authenticator);
    received.sender.lastSeen = clock();

    if (! isFresh (received, received.sender.lastSeen))
        return;

    switch (received.kind)
    {
        case DiscoveryDatagram::hello:
            helloHeard = true;
            return;

        case DiscoveryDatagram::control:
            if (messageCallback != nullptr)
                messageCallback (received.controlWord, received.sender);
            return;

        case DiscoveryDatagram::identity:
        {
            PeerList::Update update;
            {
                const juce::ScopedLock sl (devicesLock);
                update = peers.update (received.sender);
            }

            if (update == PeerList::Update::added || update == PeerList::Update::changed)
                sendChangeMessage();

            return;
        }

        case DiscoveryDatagram::ignored:
            return;
    }
}

bool TarnwickNetworkDiscovery::isFresh (const DiscoveryDatagram::Received& received, juce::int64 nowMs)
{
    if (! authenticator.isEnabled()
         || (received.kind != DiscoveryDatagram::identity && received.kind != DiscoveryDatagram::control))
        return true;

    const auto known = freshness.find (received.sender.id);

    if (known == freshness.end())
    {
        if (received.counter <= 0 || (int) freshness.size() >= config.maxPeers)
            return false;

        freshness[received.sender.id] = { received.counter, nowMs };
        return true;
    }

    auto& peer = known->second;

    if (received.counter <= peer.newestCounter)
        return false;

    // The peer's counter runs with its clock: by now it has moved on by about the time passed here.
    if (received.kind == DiscoveryDatagram::control
         && received.counter < peer.newestCounter + (nowMs - peer.takenAtMs) - wordWindowMs)
        return false;

    peer = { received.counter, nowMs };
    return true;
}
