#pragma once

#include <juce_osc/juce_osc.h>

#include <functional>

/**
    The UDP socket an OSC receiver reads from, bound to one interface only.

    The framework's own connect binds every interface and lets a second program share the port; this
    socket binds the address it is given (the loopback address unless the user opened OSC to the
    network), claims the port for itself and hands the socket to the receiver. Owned beside the
    receiver; it disconnects the receiver before the socket goes. Message thread only.

    The framework's messages lose a trailing slash of their address ("/go/" arrives as "/go"). A socket
    that keeps the addresses as sent reads each datagram on a thread of its own and passes it on to the
    receiver through a private loopback socket, which takes datagrams from that relay alone, wrapped in
    a bundle together with a message that lists the datagram's addresses as sent. The receiver reads the wrapper exactly when it reads the datagram,
    so each note arrives with its own messages and is gone with them: nothing is kept between
    datagrams, and a datagram the receiver refuses leaves nothing behind. The receiver's bundle listener
    hands each bundle to forEachMessage, which unwraps the relay's bundles.
*/
class OscInputSocket
{
public:
    explicit OscInputSocket (juce::OSCReceiver&, bool keepAddressesAsSent = false);
    ~OscInputSocket();

    /** Binds the port on the address and connects the receiver to it; a previous binding is dropped
        first. False when the port is out of range, taken or the address is not one of this machine. */
    bool bind (int port, const juce::String& address);

    /** Disconnects the receiver and closes the socket. */
    void close();

    bool isBound() const noexcept                         { return socket != nullptr; }

    /** The local port bound, -1 when none (port 0 binds a free one). */
    int getBoundPort() const noexcept                     { return socket != nullptr ? socket->getBoundPort() : -1; }

    /** Calls the function for every message of a bundle the receiver delivered, in order, with its
        address as the sender wrote it: from the relay's note for a bundle the relay wrapped, the
        framework's address for any other bundle or a message without a note. */
    void forEachMessage (const juce::OSCBundle&,
                         const std::function<void (const juce::OSCMessage&, const juce::String& addressAsSent)>&) const;

    /** The address OSC inputs bind: 127.0.0.1, or every interface when the per-user setting
        "OscListenOnAllInterfaces" is on. Companion always uses the loopback address. */
    static juce::String getListenAddress();

    static inline const juce::String loopbackAddress { "127.0.0.1" };

private:
    class Relay;

    juce::OSCReceiver& receiver;
    const bool keepAddresses;
    std::unique_ptr<juce::DatagramSocket> socket, relayed;
    std::unique_ptr<Relay> relay;

    // The time tag of the relay's bundles: a sender cannot make a bundle of its own pass for one.
    const juce::uint64 wrapperTag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscInputSocket)
};
