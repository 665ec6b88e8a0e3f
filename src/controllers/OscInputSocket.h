#pragma once

#include "controllers/ReceiverWorkBudget.h"

#include <juce_osc/juce_osc.h>

#include <functional>
#include <map>

/**
    The UDP socket an OSC receiver reads from, bound to one interface only.

    The framework's own connect binds every interface and lets a second program share the port; this
    socket binds the address it is given (the loopback address unless the user opened OSC to the
    network), claims the port for itself and hands the socket to the receiver. Owned beside the
    receiver; it disconnects the receiver before the socket goes. Message thread only.

    The framework's receiver tells neither who sent a datagram nor its addresses as sent (a message
    loses a trailing slash: "/go/" arrives as "/go"). So the socket reads each datagram on a thread of
    its own and passes it on to the receiver through a private loopback socket, which takes datagrams
    from that relay alone, wrapped in a bundle together with a note of its sender and of the addresses
    as sent. The receiver reads the wrapper exactly when it reads the datagram, so each note arrives
    with its own messages and is gone with them: nothing is kept between datagrams, and a datagram the
    receiver refuses leaves nothing behind. The receiver's listener hands each bundle and message to
    forEachMessage, which unwraps the relay's bundles.

    Each sender (address and port) has its own share of the message thread (ReceiverWorkBudget), so
    that one that floods the port drops only its own messages, not another's cues; the sockets take a
    large receive buffer so that a flood does not crowd out another sender's datagrams there.
*/
class OscInputSocket
{
public:
    /** The receiver's name is the one its budgets log under. */
    OscInputSocket (juce::OSCReceiver&, const juce::String& receiverName, bool keepAddressesAsSent = false);
    ~OscInputSocket();

    /** Binds the port on the address and connects the receiver to it; a previous binding is dropped
        first. False when the port is out of range, taken or the address is not one of this machine. */
    bool bind (int port, const juce::String& address);

    /** Disconnects the receiver and closes the socket. */
    void close();

    bool isBound() const noexcept                         { return socket != nullptr; }

    /** The local port bound, -1 when none (port 0 binds a free one). */
    int getBoundPort() const noexcept                     { return socket != nullptr ? socket->getBoundPort() : -1; }

    using MessageHandler = std::function<void (const juce::OSCMessage&, const juce::String& addressAsSent)>;

    /** Calls the function for every message of a bundle the receiver delivered, in order, within its
        sender's share of the message thread (a message beyond it is dropped). The address is the one the
        sender wrote when the socket keeps addresses and the relay's note has it, else the framework's. */
    void forEachMessage (const juce::OSCBundle&, const MessageHandler&);

    /** The same for a message the receiver delivered alone: one the relay passed on unwrapped, as it
        was too large to wrap, whose sender is not known. */
    void forEachMessage (const juce::OSCMessage&, const MessageHandler&);

    /** The address OSC inputs bind: 127.0.0.1, or every interface when the per-user setting
        "OscListenOnAllInterfaces" is on. Companion always uses the loopback address. */
    static juce::String getListenAddress();

    static inline const juce::String loopbackAddress { "127.0.0.1" };

private:
    class Relay;

    ReceiverWorkBudget& getBudget (const juce::String& sender);

    juce::OSCReceiver& receiver;
    const juce::String name;
    const bool keepAddresses;
    std::map<juce::String, std::unique_ptr<ReceiverWorkBudget>> budgets;
    std::unique_ptr<juce::DatagramSocket> socket, relayed;
    std::unique_ptr<Relay> relay;

    // The time tag of the relay's bundles: a sender cannot make a bundle of its own pass for one.
    const juce::uint64 wrapperTag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscInputSocket)
};
