#pragma once

#include "redundancy/DiscoveryDatagram.h"
#include "redundancy/PeerList.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <optional>

struct msghdr;

/**
    Peer discovery: one UDP endpoint that greets the other machines, announces this one's identity and
    redundancy state once a second, keeps the list of peers heard and hands every control word to its
    owner.

    It has no thread of its own: a 500 ms timer on the message thread sends and reads. What it reads
    comes from anyone on the network, so one tick reads a bounded number of datagrams, answers
    greetings with at most one identity message, and the peer list is capped, forgets peers silent for
    long but the partner and keeps a place for the partner (PeerList). Its port is its alone: no other program can bind
    it too and take the peers' datagrams.

    With a shared secret every message it signs carries a counter that only grows (the wall clock in
    milliseconds, or one more than the last), and of each peer it takes only messages whose counter is
    above the newest it took from that peer: a recorded message is stale as soon as the peer's next
    one (an identity message each second) has arrived. A control word must moreover be no older than
    wordWindowMs by that peer's counter, so one held back and delivered later is refused too.

    A peer whose messages fail this machine's secret, or carry a signature where this machine has no
    secret, is noted, so that a pair whose secrets differ says so instead of waiting in silence.

    Without a secret a peer is heard at the address it was first heard from while it speaks from there
    (PeerList): an identity or a control word in its name from another address changes nothing. With
    one, signed messages prove their sender wherever they come from.

    The owner (the redundancy module) creates one, sets the protocol and the callbacks, starts and stops
    it and listens to its change messages, sent when the peer list changes in a way worth showing.

    Narrowed to one address of this machine, it still receives on every address, since Linux gives a
    socket bound to one address no broadcast, but it keeps only the datagrams that came in on that
    address's interface or were sent to the address itself, and it sends from that address.
*/
class TarnwickNetworkDiscovery : public juce::Timer,
                                 public juce::ChangeBroadcaster
{
public:
    using NetworkDevice = ::NetworkDevice;

    /** Where it listens and sends. The defaults are the program's; tests use loopback and ports of
        their own. */
    struct Config
    {
        int listenPort = DiscoveryDatagram::discoveryPort;
        juce::String bindAddress;               ///< empty: every local address
        int destinationPort = DiscoveryDatagram::discoveryPort;
        juce::StringArray broadcastAddresses;   ///< empty: 255.255.255.255 and each interface's broadcast
        int maxDatagramsPerTick = 64;
        int maxPeers = PeerList::defaultMaxPeers;
        juce::String sharedSecret;              ///< empty: messages are neither signed nor checked
    };

    static constexpr int tickMs = 500;
    static constexpr int hellosAfterStart = 10;
    static constexpr juce::int64 wordWindowMs = 10000;

    /** The program's endpoint, with this machine's stored id and its host name. */
    TarnwickNetworkDiscovery();
    TarnwickNetworkDiscovery (const Config& config, const juce::String& ownId, const juce::String& computerName);
    ~TarnwickNetworkDiscovery() override;

    //==============================================================================
    /** Binds (until that has once succeeded), restarts the timer, greets, and announces this machine.
        Whether the binding succeeded, isBound tells. */
    void start();
    void stop()                                                     { stopTimer(); }

    void sendHello();
    void sendIdMessage();

    /** Sends a control word to one peer's address. */
    void sendControl (const juce::IPAddress& peerAddress, const juce::String& word);

    //==============================================================================
    juce::Array<NetworkDevice> getDevices() const;
    bool isBound() const noexcept                                   { return bound; }

    /** Why the last binding failed; empty when bound or never tried. */
    const juce::String& getBindError() const noexcept               { return bindError; }
    int getBoundPort() const                                        { return socket.getBoundPort(); }
    const juce::String& getOwnId() const noexcept                   { return self.id; }
    const juce::String& getComputerName() const noexcept            { return self.name; }

    /** Signs and checks with this secret from now on (empty: neither); the peers' counters taken so far
        are forgotten, since they were checked with the old one. */
    void setSharedSecret (const juce::String& secret);

    /** A peer whose messages do not match this machine's shared secret: refused (this machine has a
        secret they are not signed with) or unchecked (they are signed, and this machine has none). */
    struct SecretMismatch
    {
        DiscoveryDatagram::Secret kind = DiscoveryDatagram::Secret::failed;
        juce::String name;
        juce::IPAddress address;
        juce::int64 lastSeen = 0;   ///< the clock's time of the last such message
    };

    /** The mismatch of the peer with this id, while its messages have shown one within the time a peer
        takes to go offline; what a refused message claims is unchecked, so this is for the user alone. */
    std::optional<SecretMismatch> findSecretMismatch (const juce::String& id) const;

    void setProtocol (int newProtocol)                              { self.protocol = newProtocol; }
    void setPendingHellos (int count)                               { pendingHellos = count; }

    std::function<juce::String()> statusTextProvider;
    std::function<int()> statusCodeProvider;

    /** The id of the peer this machine pairs with, which always finds a place in the peer list and
        stays there when it falls silent. */
    std::function<juce::String()> partnerIdProvider;

    /** Every accepted control word, with the sender's record built from that message alone. */
    std::function<void (const juce::String& word, const NetworkDevice& sender)> messageCallback;

    /** The wall clock; tests replace it. */
    std::function<juce::int64()> clock = [] { return juce::Time::currentTimeMillis(); };

    void timerCallback() override;

private:
    DiscoveryDatagram::Sender describeSelf();
    bool isFresh (const DiscoveryDatagram::Received& received, juce::int64 nowMs);
    bool refuseClaim (const NetworkDevice& sender);
    bool bindSocket();
    void broadcast (const juce::MemoryBlock& datagram);
    void send (const juce::String& address, const juce::MemoryBlock& datagram);
    void readDatagrams();
    bool cameInOnChosenInterface (const msghdr& message) const;
    void handleDatagram (const void* data, int numBytes, const juce::String& senderAddress, int senderPort,
                         bool& helloHeard);

    Config config;
    juce::StringArray broadcastTargets;
    MessageAuthenticator authenticator;
    DiscoveryDatagram::Sender self;
    PeerList peers;
    juce::CriticalSection devicesLock;
    int pendingHellos = 0;
    int idMessageClock = 0;
    bool bound = false;
    juce::String bindError;
    juce::IPAddress chosenAddress;      // of config.bindAddress; null when every address is used
    int chosenInterface = 0;            // that address's interface; 0 when unknown
    juce::int64 lastCounter = 0;

    struct Freshness
    {
        juce::int64 newestCounter = 0;
        juce::int64 takenAtMs = 0;
    };

    void noteSecretMismatch (const DiscoveryDatagram::Received& received);

    std::map<juce::String, Freshness> freshness;   // signed peers, capped like the peer list
    std::map<juce::String, SecretMismatch> secretMismatches;   // by claimed id, capped like the peer list
    juce::DatagramSocket socket { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickNetworkDiscovery)
};
