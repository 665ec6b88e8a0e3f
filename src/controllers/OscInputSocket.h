#pragma once

#include "controllers/OscDatagramQueue.h"
#include "controllers/OscWorkQueue.h"

#include <juce_osc/juce_osc.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/**
    The UDP socket an OSC receiver reads from, bound to one interface only.

    The framework's own connect binds every interface and lets a second program share the port; this
    socket binds the address it is given (the loopback address unless the user opened OSC to the
    network), claims the port for itself and hands the socket to the receiver. Owned beside the
    receiver; it disconnects the receiver before the socket goes. Message thread only, but for the
    messages the receiver hands it on its own thread.

    The framework's receiver tells neither who sent a datagram nor its addresses as sent (a message
    loses a trailing slash: "/go/" arrives as "/go"). So the socket reads each datagram on a thread of
    its own, as fast as they come, into a line for its sender (OscDatagramQueue), and a relay passes them
    on to the receiver, fairly among the senders and only a few ahead of it, through a private loopback
    socket that takes datagrams from that relay alone, each wrapped in a bundle together with a note of
    its sender and of the addresses as sent. So a flood waits in its own line, not in front of another
    sender's GO in the system's buffer. The receiver reads the wrapper exactly when it reads the
    datagram, so each note arrives with its own messages and is gone with them: nothing is kept between
    datagrams, and a datagram the receiver refuses leaves nothing behind. A datagram too large to wrap
    (one datagram holds at most 64 KB) goes on alone once the receiver has read all passed on before,
    with its note handed over in memory. So the sender of every datagram is known, the largest included.

    Every message the receiver reads waits in the program's one OscWorkQueue, with its sender, until the
    message thread takes it: fairly among all senders and receivers, within a share of the message
    thread. The sockets take a large receive buffer so that a burst does not overflow it.
*/
class OscInputSocket  : private juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>,
                        private OscWorkQueue::Receiver
{
public:
    using MessageHandler = std::function<void (const juce::OSCMessage&, const juce::String& addressAsSent)>;

    /** Whether a message only sets values that a later message to the same address sets again, so that
        the later one may replace it while both wait. Message thread. */
    using ValueTest = std::function<bool (const juce::OSCMessage&)>;

    /** The handler gets every message the receiver reads, on the message thread, in the order its
        sender sent them; beyond the queue's bounds, a flooding sender's messages may be dropped, and a
        value replaced by a later one. The address is the one the sender wrote when the socket keeps
        addresses, else the framework's. The receiver's name is the one the log gives it. Without a
        value test every message counts as a command. */
    OscInputSocket (juce::OSCReceiver&, const juce::String& receiverName, MessageHandler,
                    bool keepAddressesAsSent = false, ValueTest = {});
    ~OscInputSocket() override;

    /** Binds the port on the address and connects the receiver to it; a previous binding is dropped
        first. False when the port is out of range, taken or the address is not one of this machine. */
    bool bind (int port, const juce::String& address);

    /** Disconnects the receiver and closes the socket; its messages still waiting are dropped. */
    void close();

    bool isBound() const noexcept                         { return socket != nullptr; }

    /** The local port bound, -1 when none (port 0 binds a free one). */
    int getBoundPort() const noexcept                     { return socket != nullptr ? socket->getBoundPort() : -1; }

    /** The address OSC inputs bind: 127.0.0.1, or every interface when the per-user setting
        "OscListenOnAllInterfaces" is on. Companion always uses the loopback address. */
    static juce::String getListenAddress();

    static inline const juce::String loopbackAddress { "127.0.0.1" };

private:
    class Reader;
    class Relay;

    /** Who sent a datagram, and the addresses of its messages as sent. */
    struct Note
    {
        juce::String sender;
        juce::StringArray addresses;
    };

    // The receiver's thread reads a datagram.
    void oscMessageReceived (const juce::OSCMessage&) override;
    void oscBundleReceived (const juce::OSCBundle&) override;
    void formatErrorReceived (const char* data, int size);

    /** The receiver has read one more datagram that the relay passed on. */
    void datagramRead();

    /** A bundle the relay made: the datagram and the note of its sender. */
    bool isWrapper (const juce::OSCBundle&) const;

    /** Every message of the datagram to the queue, with its sender and its address as sent. */
    void keep (const juce::OSCBundle::Element&, const Note&);

    /** The note of the datagram that came alone, once the receiver has read it. */
    Note takeAloneNote();

    // The message thread takes the messages.
    void handleWaitingMessage (const juce::OSCMessage&, const juce::String& addressAsSent) override;
    bool isValue (const juce::OSCMessage&) override;
    juce::String getReceiverName() const override       { return name; }

    juce::OSCReceiver& receiver;
    const juce::String name;
    const MessageHandler handler;
    const bool keepAddresses;
    const ValueTest valueTest;
    juce::SharedResourcePointer<OscWorkQueue> queue;

    // What the reader has read and the relay has yet to pass on, and what the receiver has yet to read.
    OscDatagramQueue waiting;
    std::atomic<int> numPassedOn { 0 };
    std::atomic<juce::uint32> lastReadMs { 0 };
    juce::WaitableEvent relayWake;

    // The note of a datagram passed on alone, until the receiver has read the datagram.
    juce::CriticalSection aloneLock;
    std::unique_ptr<Note> aloneNote;

    std::unique_ptr<juce::DatagramSocket> socket, relayed;
    std::unique_ptr<Relay> relay;
    std::unique_ptr<Reader> reader;

    // The time tag of the relay's bundles: a sender cannot make a bundle of its own pass for one.
    const juce::uint64 wrapperTag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscInputSocket)
};
