#pragma once

#include <juce_osc/juce_osc.h>

#include <functional>
#include <memory>

/**
    The UDP socket an OSC sender sends through, open only to the host it sends to.

    The framework's own connect binds a socket on every interface and a random port, which is never
    read but accepts datagrams from anywhere as long as the sender lives. This socket binds the address
    that this machine sends to the target from (the loopback address for a target on this machine) and
    is connected to the target, so the system drops datagrams from anyone else; it hands the socket to
    the sender. Owned beside the sender; it disconnects the sender before the socket goes.

    A host that does not resolve yet, or that no route reaches yet (a show machine started before its
    network is up, a name the local network announces later), is looked up again every retryIntervalMs
    until the socket opens, as the framework's sender looks its host up again at every send. The look-up
    runs on a thread of its own, since a name service may take seconds to answer. Message thread only.
*/
class OscOutputSocket  : private juce::Timer
{
public:
    /** The IPv4 address (dotted text) of a host (an address or a name), empty when it does not resolve.
        It may run on a thread of its own after the socket has gone, so it owns whatever it uses. */
    using Lookup = std::function<juce::String (const juce::String& host)>;

    static constexpr int retryIntervalMs = 2000;

    /** Looks hosts up through the system's name service unless given a look-up. */
    explicit OscOutputSocket (juce::OSCSender&, Lookup = {});
    ~OscOutputSocket() override;

    /** Connects the sender to the host (an address or a name) and port through a new socket; a
        previous one is closed first. True for any host text: when the host does not resolve or no
        route reaches it, the sender gets no socket, messages are lost, and the host is looked up again
        until the socket opens. False when the port is out of range or no socket can be opened here. */
    bool connect (const juce::String& host, int port);

    /** Disconnects the sender, closes the socket and stops looking the host up. */
    void close();

    /** The result of the last connect; messages go out only while a socket is open too. */
    bool isConnected() const noexcept                     { return connected; }
    bool hasSocket() const noexcept                       { return socket != nullptr; }

    /** The local address and port bound; empty and -1 while no socket is open. */
    juce::String getBoundAddress() const;
    int getBoundPort() const noexcept                     { return socket != nullptr ? socket->getBoundPort() : -1; }

    /** Called when a socket opens after connect returned without one. */
    std::function<void()> onLateOpen;

private:
    struct PendingLookup;
    enum class Opening { opened, unreachable, failed };

    /** Opens the socket to the target port at the address; unreachable for an empty address. */
    Opening open (const juce::String& address);
    void timerCallback() override;

    juce::OSCSender& sender;
    Lookup lookup;
    std::unique_ptr<juce::DatagramSocket> socket;
    juce::String targetHost;
    int targetPort = 0;
    bool connected = false;
    std::shared_ptr<PendingLookup> pending;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscOutputSocket)
};
