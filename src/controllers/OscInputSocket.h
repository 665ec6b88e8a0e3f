#pragma once

#include <juce_osc/juce_osc.h>

#include <deque>
#include <mutex>

/**
    The UDP socket an OSC receiver reads from, bound to one interface only.

    The framework's own connect binds every interface and lets a second program share the port; this
    socket binds the address it is given (the loopback address unless the user opened OSC to the
    network), claims the port for itself and hands the socket to the receiver. Owned beside the
    receiver; it disconnects the receiver before the socket goes. Message thread only.

    The framework's messages lose a trailing slash of their address ("/go/" arrives as "/go"). A socket
    that keeps the addresses as sent reads each datagram on a thread of its own, notes the addresses
    in it, and passes the datagram on to the receiver through a private loopback socket; the receiver's
    listener then asks for each message's address as sent.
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

    /** Message thread, for each message the receiver delivers, in order: its address as the sender
        wrote it; the framework's address when the socket does not keep them or has none for it. */
    juce::String takeAddressAsSent (const juce::OSCMessage&);

    /** The address OSC inputs bind: 127.0.0.1, or every interface when the per-user setting
        "OscListenOnAllInterfaces" is on. Companion always uses the loopback address. */
    static juce::String getListenAddress();

    static inline const juce::String loopbackAddress { "127.0.0.1" };

private:
    class Relay;

    void noteAddresses (const char* data, int size, int depth);

    juce::OSCReceiver& receiver;
    const bool keepAddresses;
    std::unique_ptr<juce::DatagramSocket> socket, relayed;
    std::unique_ptr<Relay> relay;

    // Written by the relay's thread, taken on the message thread.
    std::mutex addressLock;
    std::deque<juce::String> sentAddresses;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscInputSocket)
};
