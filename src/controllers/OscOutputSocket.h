#pragma once

#include <juce_osc/juce_osc.h>

/**
    The UDP socket an OSC sender sends through, open only to the host it sends to.

    The framework's own connect binds a socket on every interface and a random port, which is never
    read but accepts datagrams from anywhere as long as the sender lives. This socket binds the address
    that this machine sends to the target from (the loopback address for a target on this machine) and
    is connected to the target, so the system drops datagrams from anyone else; it hands the socket to
    the sender. Owned beside the sender; it disconnects the sender before the socket goes. Message
    thread only.
*/
class OscOutputSocket
{
public:
    explicit OscOutputSocket (juce::OSCSender&);
    ~OscOutputSocket();

    /** Connects the sender to the host (an address or a name) and port through a new socket; a
        previous one is closed first. True for any host text: when the host does not resolve or no
        route reaches it, the sender gets no socket and every message is lost. False when the port is
        out of range or no socket can be opened here. */
    bool connect (const juce::String& host, int port);

    /** Disconnects the sender and closes the socket. */
    void close();

    /** The result of the last connect; messages go out only while a socket is open too. */
    bool isConnected() const noexcept                     { return connected; }
    bool hasSocket() const noexcept                       { return socket != nullptr; }

    /** The local address and port bound; empty and -1 while no socket is open. */
    juce::String getBoundAddress() const;
    int getBoundPort() const noexcept                     { return socket != nullptr ? socket->getBoundPort() : -1; }

private:
    juce::OSCSender& sender;
    std::unique_ptr<juce::DatagramSocket> socket;
    bool connected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscOutputSocket)
};
