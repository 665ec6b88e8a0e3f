#include "redundancy/TarnwickNetworkDiscovery.h"
#include "redundancy/PeerIdentity.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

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

    /** The index of the interface that carries address; 0 when none does. */
    int interfaceIndexOf (const juce::IPAddress& address)
    {
        ifaddrs* interfaces = nullptr;

        if (::getifaddrs (&interfaces) != 0)
            return 0;

        int index = 0;

        for (auto* i = interfaces; i != nullptr && index == 0; i = i->ifa_next)
        {
            if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET)
                continue;

            const auto* own = reinterpret_cast<const sockaddr_in*> (i->ifa_addr);

            // An alias such as "eth0:1" is a label of its interface.
            if (juce::IPAddress ((juce::uint32) ntohl (own->sin_addr.s_addr)) == address)
                index = (int) ::if_nametoindex (juce::String (i->ifa_name).upToFirstOccurrenceOf (":", false, false).toRawUTF8());
        }

        ::freeifaddrs (interfaces);
        return index;
    }

    /** True when address is one of this machine's, so that a socket can be bound to it. */
    bool isOwnAddress (const juce::String& address)
    {
        juce::DatagramSocket probe (false);
        return probe.bindToPort (0, address);
    }

    /** One datagram to send or receive with room for where it enters or leaves. */
    struct PacketInfoMessage
    {
        PacketInfoMessage (sockaddr_in& address, void* data, size_t numBytes) : bytes { data, numBytes }
        {
            header.msg_name = &address;
            header.msg_namelen = sizeof (address);
            header.msg_iov = &bytes;
            header.msg_iovlen = 1;
            header.msg_control = control;
            header.msg_controllen = sizeof (control);
        }

        iovec bytes;
        alignas (cmsghdr) char control[CMSG_SPACE (sizeof (in_pktinfo))] = {};
        msghdr header {};

        JUCE_DECLARE_NON_COPYABLE (PacketInfoMessage)
    };

    in_addr toInAddr (const juce::IPAddress& address)
    {
        in_addr result {};
        std::memcpy (&result.s_addr, address.address, sizeof (result.s_addr));   // both in network order
        return result;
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
    if (! bound)
        bound = bindSocket();

    startTimer (tickMs);
    sendHello();
    pendingHellos = hellosAfterStart;
    sendIdMessage();
}

bool TarnwickNetworkDiscovery::bindSocket()
{
    if (config.bindAddress.isNotEmpty())
    {
        if (! isOwnAddress (config.bindAddress))
        {
            bindError = config.bindAddress + " is no address of this machine";
            return false;
        }

        chosenAddress = juce::IPAddress (config.bindAddress);
        chosenInterface = interfaceIndexOf (chosenAddress);
    }

    // The framework makes the port reusable, which would let another program bind it too and take the
    // partner's datagrams (a backup that hears nothing takes over): the port is ours alone.
    // Each datagram then tells where it came in, and each one sent can say where it leaves from.
    const int on = 1;

    if (! socket.setEnablePortReuse (false) || ! socket.bindToPort (config.listenPort)
        || ::setsockopt (socket.getRawSocketHandle(), IPPROTO_IP, IP_PKTINFO, &on, sizeof (on)) != 0)
    {
        bindError = "UDP port " + juce::String (config.listenPort) + " is taken by another program";
        return false;
    }

    bindError.clear();
    return true;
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
    secretMismatches.clear();
}

void TarnwickNetworkDiscovery::noteSecretMismatch (const DiscoveryDatagram::Received& received)
{
    const auto& sender = received.sender;

    // Anyone can send in any name: the notes are capped, the one heard longest ago giving way.
    if (secretMismatches.find (sender.id) == secretMismatches.end() && (int) secretMismatches.size() >= config.maxPeers)
        secretMismatches.erase (std::min_element (secretMismatches.begin(), secretMismatches.end(), [] (auto& a, auto& b) {
            return a.second.lastSeen < b.second.lastSeen;
        }));

    secretMismatches[sender.id] = { received.secret, sender.name, sender.address, sender.lastSeen };
}

std::optional<TarnwickNetworkDiscovery::SecretMismatch> TarnwickNetworkDiscovery::findSecretMismatch (const juce::String& id) const
{
    const auto found = secretMismatches.find (id);

    if (found == secretMismatches.end() || clock() - found->second.lastSeen >= PeerList::offlineAfterMs)
        return std::nullopt;

    return found->second;
}

void TarnwickNetworkDiscovery::sendControl (const juce::IPAddress& peerAddress, const juce::String& word)
{
    send (peerAddress.toString(), DiscoveryDatagram::buildControl (describeSelf(), word, authenticator));
}

void TarnwickNetworkDiscovery::broadcast (const juce::MemoryBlock& datagram)
{
    for (auto& target : broadcastTargets)
        send (target, datagram);
}

void TarnwickNetworkDiscovery::send (const juce::String& address, const juce::MemoryBlock& datagram)
{
    if (chosenAddress.isNull())
    {
        socket.write (address, config.destinationPort, datagram.getData(), (int) datagram.getSize());
        return;
    }

    // Received on every address, it sends from the chosen one and through its interface: the peers
    // take the source of a datagram for this machine's address.
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons ((uint16_t) config.destinationPort);

    if (::inet_pton (AF_INET, address.toRawUTF8(), &target.sin_addr) != 1)
        return;

    PacketInfoMessage message (target, const_cast<void*> (datagram.getData()), datagram.getSize());
    auto* header = CMSG_FIRSTHDR (&message.header);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN (sizeof (in_pktinfo));
    in_pktinfo from {};
    from.ipi_ifindex = chosenInterface;
    from.ipi_spec_dst = toInAddr (chosenAddress);
    std::memcpy (CMSG_DATA (header), &from, sizeof (from));

    ::sendmsg (socket.getRawSocketHandle(), &message.header, MSG_NOSIGNAL | MSG_DONTWAIT);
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

    const auto partnerId = partnerIdProvider != nullptr ? partnerIdProvider() : juce::String();
    bool sweptAny;
    {
        const juce::ScopedLock sl (devicesLock);
        sweptAny = peers.sweep (clock(), partnerId);
    }

    if (sweptAny)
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
        sockaddr_in source {};
        PacketInfoMessage message (source, buffer, sizeof (buffer));
        const auto received = ::recvmsg (socket.getRawSocketHandle(), &message.header, MSG_DONTWAIT);

        if (received <= 0)
            break;

        if (! chosenAddress.isNull() && ! cameInOnChosenInterface (message.header))
            continue;

        // A longer datagram was cut to the buffer.
        handleDatagram (buffer, (int) received, juce::IPAddress ((juce::uint32) ntohl (source.sin_addr.s_addr)).toString(),
                        ntohs (source.sin_port), helloHeard);
    }

    // However many greetings arrived, one answer goes out.
    if (helloHeard)
        sendIdMessage();
}

bool TarnwickNetworkDiscovery::cameInOnChosenInterface (const msghdr& message) const
{
    const auto* header = CMSG_FIRSTHDR (&message);

    if (header == nullptr || header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_PKTINFO)
        return false;

    in_pktinfo arrival;
    std::memcpy (&arrival, CMSG_DATA (header), sizeof (arrival));

    return juce::IPAddress ((juce::uint32) ntohl (arrival.ipi_addr.s_addr)) == chosenAddress
        || (chosenInterface != 0 && arrival.ipi_ifindex == chosenInterface);
}

void TarnwickNetworkDiscovery::handleDatagram (const void* data, int numBytes, const juce::String& senderAddress,
                                               int senderPort, bool& helloHeard)
{
    auto received = DiscoveryDatagram::parse (data, (size_t) numBytes, self.id, self.protocol,
                                              juce::IPAddress (senderAddress), senderPort, authenticator);
    received.sender.lastSeen = clock();

    if (received.secret != DiscoveryDatagram::Secret::passed)
        noteSecretMismatch (received);
    else if (received.kind == DiscoveryDatagram::identity || received.kind == DiscoveryDatagram::control)
        secretMismatches.erase (received.sender.id);

    if (! isFresh (received, received.sender.lastSeen))
        return;

    switch (received.kind)
    {
        case DiscoveryDatagram::hello:
            helloHeard = true;
            return;

        case DiscoveryDatagram::control:
            if (refuseClaim (received.sender))
                return;

            if (messageCallback != nullptr)
                messageCallback (received.controlWord, received.sender);

            return;

        case DiscoveryDatagram::identity:
        {
            // The list keeps a refused claim all the same: should the peer fall silent, the claimant
            // takes its place (it may be the peer itself, moved to another address).
            const auto claim = refuseClaim (received.sender);
            PeerList::Update update;
            {
                const juce::ScopedLock sl (devicesLock);
                update = peers.update (received.sender, authenticator.isEnabled(),
                                       partnerIdProvider != nullptr ? partnerIdProvider() : juce::String());
            }

            if (! claim && (update == PeerList::Update::added || update == PeerList::Update::changed))
                sendChangeMessage();

            return;
        }

        case DiscoveryDatagram::ignored:
            return;
    }
}

bool TarnwickNetworkDiscovery::refuseClaim (const NetworkDevice& sender)
{
    // A signed message proves its sender, from wherever it comes.
    if (authenticator.isEnabled())
        return false;

    const juce::ScopedLock sl (devicesLock);
    return peers.findClaimed (sender) != nullptr;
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
