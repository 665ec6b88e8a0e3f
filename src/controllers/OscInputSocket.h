#pragma once

#include "controllers/ReceiverWorkBudget.h"

#include <juce_osc/juce_osc.h>

#include <atomic>
#include <functional>
#include <map>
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
    its own and passes it on to the receiver through a private loopback socket, which takes datagrams
    from that relay alone, wrapped in a bundle together with a note of its sender and of the addresses
    as sent. The receiver reads the wrapper exactly when it reads the datagram, so each note arrives
    with its own messages and is gone with them: nothing is kept between datagrams, and a datagram the
    receiver refuses leaves nothing behind. The receiver's listener hands each bundle and message to
    forEachMessage, which unwraps the relay's bundles.

    Each sender (address and port) has its own budget (ReceiverWorkBudget): a sender that floods the
    port gets a share of the message thread and drops only its own messages, not another's cues, while
    one at a human pace loses none, however long its commands take. The sockets take a large receive
    buffer so that a flood does not crowd out another sender's datagrams there.

    The receiver's thread does not post each message to the message thread: a flood faster than the
    message thread drops them would grow the framework's queue without end, and the message thread,
    which empties that queue before it turns to anything else, would answer nothing while the flood
    lasted. The messages wait here instead, a bounded number from each sender (those beyond it are
    dropped and counted with the sender's budget), and the message thread takes all that wait at once:
    at the next message when it was idle, after a short pause while they keep coming.
*/
class OscInputSocket  : private juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>,
                        private juce::AsyncUpdater,
                        private juce::Timer
{
public:
    using MessageHandler = std::function<void (const juce::OSCMessage&, const juce::String& addressAsSent)>;

    /** The handler gets every message the receiver reads, on the message thread, in order; of a
        sender that floods, only those within its share of the message thread. The address is the one
        the sender wrote when the socket keeps addresses and the relay's note has it, else the
        framework's. The receiver's name is the one its budgets log under. */
    OscInputSocket (juce::OSCReceiver&, const juce::String& receiverName, MessageHandler, bool keepAddressesAsSent = false);
    ~OscInputSocket() override;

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
    class Relay;

    // The receiver's thread keeps what it reads here.
    void oscMessageReceived (const juce::OSCMessage&) override;
    void oscBundleReceived (const juce::OSCBundle&) override;
    void keep (const juce::String& sender, const juce::OSCBundle::Element&);

    // The message thread takes it.
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void deliverWaiting();
    void clearWaiting();

    /** A bundle the relay made: the datagram and the note of its sender. */
    bool isWrapper (const juce::OSCBundle&) const;

    /** Every message of a bundle the receiver read, in order: a wrapper's with its note, others' as
        messages of an unknown sender. */
    void handleBundle (const juce::OSCBundle&, double arrivedMs);

    /** A message the receiver read alone: one the relay passed on unwrapped, as it was too large to
        wrap, whose sender is not known. */
    void handleAlone (const juce::OSCMessage&, double arrivedMs);

    ReceiverWorkBudget& getBudget (const juce::String& sender);

    juce::OSCReceiver& receiver;
    const juce::String name;
    const MessageHandler handler;
    const bool keepAddresses;
    std::map<juce::String, std::unique_ptr<ReceiverWorkBudget>> budgets;

    struct Waiting
    {
        juce::String sender;
        juce::OSCBundle::Element element;
        double arrivedMs;   // when the receiver read it: a flood is told by what it sends
    };

    juce::CriticalSection waitingLock;
    std::vector<Waiting> waiting;
    std::map<juce::String, int> numWaiting, numRefused;
    std::atomic<bool> deliveryScheduled { false };

    // A handler may end its receiver, and this socket with it, in the middle of a batch.
    std::shared_ptr<bool> alive { std::make_shared<bool> (true) };
    std::unique_ptr<juce::DatagramSocket> socket, relayed;
    std::unique_ptr<Relay> relay;

    // The time tag of the relay's bundles: a sender cannot make a bundle of its own pass for one.
    const juce::uint64 wrapperTag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscInputSocket)
};
