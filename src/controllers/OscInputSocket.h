#pragma once

#include <juce_osc/juce_osc.h>

/**
    The UDP socket an OSC receiver reads from, bound to one interface only.

    The framework's own connect binds every interface and lets a second program share the port; this
    socket binds the address it is given (the loopback address unless the user opened OSC to the
    network), claims the port for itself and hands the socket to the receiver. Owned beside the
    receiver; it disconnects the receiver before the socket goes. Message thread only.
*/
class OscInputSocket
{
public:
    explicit OscInputSocket (juce::OSCReceiver&);
    ~OscInputSocket();

    /** Binds the port on the address and connects the receiver to it; a previous binding is dropped
        first. False when the port is out of range, taken or the address is not one of this machine. */
    bool bind (int port, const juce::String& address);

    /** Disconnects the receiver and closes the socket. */
    void close();

    bool isBound() const noexcept                         { return socket != nullptr; }

    /** The local port bound, -1 when none (port 0 binds a free one). */
    int getBoundPort() const noexcept                     { return socket != nullptr ? socket->getBoundPort() : -1; }

    /** The address OSC inputs bind: 127.0.0.1, or every interface when the per-user setting
        "OscListenOnAllInterfaces" is on. Companion always uses the loopback address. */
    static juce::String getListenAddress();

    static inline const juce::String loopbackAddress { "127.0.0.1" };

private:
    juce::OSCReceiver& receiver;
    std::unique_ptr<juce::DatagramSocket> socket;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscInputSocket)
};
