#include "controllers/OscInputSocket.h"
#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"
#include "controllers/GlobalOscMessageHandler.h"

#include <cstring>
#include <random>
#include <string_view>
#include <netinet/in.h>
#include <sys/socket.h>

namespace
{
    constexpr int maxDatagramSize = 65535;
    constexpr int maxRelayedSize = 65507;      // what one UDP datagram over IPv4 carries
    constexpr int maxBundleDepth = 8;
    const char* const noteAddress = "/sent";

    // Beyond this many senders, those whose budgets have drained are forgotten.
    constexpr size_t maxRememberedSenders = 64;

    // What each socket asks the system for; it grants up to its own limit.
    constexpr int receiveBufferBytes = 8 * 1024 * 1024;

    // Messages that wait for the message thread: from each sender, and from all of them. A burst of a
    // controller's faders fits many times over.
    constexpr int maxWaitingPerSender = 1024;
    constexpr int maxWaiting = 8192;

    // While messages keep coming, the message thread pauses between batches at least as long as the
    // last batch took (within these bounds), and does its other work in between: on a busy machine too
    // the framework's queue empties now and then.
    constexpr int minDeliveryPauseMs = 5, maxDeliveryPauseMs = 100;

    /** The framework makes a port reusable, which would let another program bind it too and take our
        datagrams; the port is ours alone. */
    std::unique_ptr<juce::DatagramSocket> bindExclusively (int port, const juce::String& address)
    {
        auto socket = std::make_unique<juce::DatagramSocket> (false);
        const int off = 0;
        ::setsockopt (socket->getRawSocketHandle(), SOL_SOCKET, SO_REUSEADDR, &off, sizeof (off));
        ::setsockopt (socket->getRawSocketHandle(), SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof (receiveBufferBytes));

        return socket->bindToPort (port, address) ? std::move (socket) : nullptr;
    }

    /** An OSC string: its bytes, a closing zero and zeros up to a multiple of four. */
    void writeOscString (juce::MemoryOutputStream& out, const char* text, size_t length)
    {
        out.write (text, length);
        out.writeRepeatedByte (0, 4 - length % 4);
    }

    /** The framework's reader refuses anything shorter than four bytes and anything but a message or a
        bundle: such a datagram is not worth passing on. */
    bool mayBeOsc (const char* data, int size)
    {
        return size >= 4 && (data[0] == '/' || data[0] == '#');
    }

    /** Lets the socket receive only what the socket at that loopback port sends. */
    bool acceptOnlyFrom (juce::DatagramSocket& socket, int port)
    {
        sockaddr_in peer {};
        peer.sin_family = AF_INET;
        peer.sin_port = htons ((uint16_t) port);
        peer.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        return ::connect (socket.getRawSocketHandle(), reinterpret_cast<const sockaddr*> (&peer), sizeof (peer)) == 0;
    }

    /** The addresses of a datagram's messages in the order the framework reads them, an empty one for a
        message whose address cannot be read; nothing for messages deeper than maxBundleDepth. */
    void collectAddresses (const char* data, int size, int depth, std::vector<std::string_view>& addresses)
    {
        // A bundle: "#bundle", a time tag, then elements each led by its big-endian size.
        if (size >= 16 && std::memcmp (data, "#bundle", 8) == 0)
        {
            for (int position = 16; position + 4 <= size && depth < maxBundleDepth;)
            {
                const auto elementSize = (int) juce::ByteOrder::bigEndianInt (data + position);
                position += 4;

                if (elementSize <= 0 || elementSize > size - position)
                    return;

                collectAddresses (data + position, elementSize, depth + 1, addresses);
                position += elementSize;
            }

            return;
        }

        const auto length = (int) ::strnlen (data, (size_t) size);
        const auto readable = size >= 1 && data[0] == '/' && length < size;
        addresses.emplace_back (data, readable ? (size_t) length : 0);
    }
}

//==============================================================================
/** Reads the bound socket and passes each datagram that may be OSC on inside a bundle with its note. */
class OscInputSocket::Relay  : public juce::Thread
{
public:
    Relay (OscInputSocket& o, int port)  : juce::Thread ("OSC input relay"), owner (o), relayPort (port)
    {
        buffer.resize ((size_t) maxDatagramSize);
    }

    ~Relay() override   { stopThread (2000); }

    void run() override
    {
        while (! threadShouldExit())
        {
            if (owner.socket->waitUntilReady (true, 100) <= 0)
                continue;

            const auto size = owner.socket->read (buffer.data(), maxDatagramSize, false, senderAddress, senderPort);

            if (size <= 0 || ! mayBeOsc (buffer.data(), size))
                continue;

            wrap (size, senderAddress + ":" + juce::String (senderPort));

            // A datagram too large to wrap goes on as it came, its addresses as the framework reads them.
            if (wrapped.getDataSize() <= (size_t) maxRelayedSize)
                owner.socket->write (loopbackAddress, relayPort, wrapped.getData(), (int) wrapped.getDataSize());
            else
                owner.socket->write (loopbackAddress, relayPort, buffer.data(), size);
        }
    }

private:
    /** The datagram as the first element of a bundle, the note of its sender and its addresses as the
        second. */
    void wrap (int size, const juce::String& sender)
    {
        addresses.clear();
        collectAddresses (buffer.data(), size, 0, addresses);

        note.reset();
        writeOscString (note, noteAddress, std::strlen (noteAddress));
        const std::string typeTags = "," + std::string (addresses.size() + 1, 's');
        writeOscString (note, typeTags.data(), typeTags.size());
        writeOscString (note, sender.toRawUTF8(), sender.getNumBytesAsUTF8());

        for (auto address : addresses)
            writeOscString (note, address.data(), address.size());

        wrapped.reset();
        wrapped.write ("#bundle", 8);
        wrapped.writeInt64BigEndian ((juce::int64) owner.wrapperTag);
        wrapped.writeIntBigEndian (size);
        wrapped.write (buffer.data(), (size_t) size);
        wrapped.writeIntBigEndian ((int) note.getDataSize());
        wrapped << note;
    }

    OscInputSocket& owner;
    const int relayPort;
    std::vector<char> buffer;
    juce::String senderAddress;
    int senderPort = 0;
    std::vector<std::string_view> addresses;
    juce::MemoryOutputStream note, wrapped;
};

//==============================================================================
OscInputSocket::OscInputSocket (juce::OSCReceiver& r, const juce::String& receiverName, MessageHandler h, bool keepAddressesAsSent)
    : receiver (r), name (receiverName), handler (std::move (h)), keepAddresses (keepAddressesAsSent),
      wrapperTag ([]
      {
          std::random_device device;
          return ((juce::uint64) device() << 32) | device();
      }())
{
    // Before the receiver's thread runs: it calls its listeners without a lock.
    receiver.addListener (static_cast<juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>*> (this));
}

OscInputSocket::~OscInputSocket()
{
    *alive = false;
    close();
    receiver.removeListener (static_cast<juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>*> (this));
}

bool OscInputSocket::bind (int port, const juce::String& address)
{
    close();

    if (! juce::isPositiveAndBelow (port, 65536))
        return false;

    auto newSocket = bindExclusively (port, address);

    if (newSocket == nullptr)
        return false;

    // The relay writes from the bound socket, which reaches the loopback address from its own port.
    auto inner = bindExclusively (0, loopbackAddress);

    if (inner == nullptr || ! acceptOnlyFrom (*inner, newSocket->getBoundPort()) || ! receiver.connectToSocket (*inner))
        return false;

    socket = std::move (newSocket);
    relayed = std::move (inner);
    relay = std::make_unique<Relay> (*this, relayed->getBoundPort());
    relay->startThread();
    return true;
}

void OscInputSocket::close()
{
    if (socket == nullptr)
        return;

    // The receiver's thread and the relay read the sockets: they stop before the sockets close.
    receiver.disconnect();
    relay.reset();
    relayed.reset();
    socket.reset();
    clearWaiting();
}

//==============================================================================
void OscInputSocket::oscMessageReceived (const juce::OSCMessage& message)
{
    keep ({}, message);
}

void OscInputSocket::oscBundleReceived (const juce::OSCBundle& bundle)
{
    keep (isWrapper (bundle) ? bundle[1].getMessage()[0].getString() : juce::String(), bundle);
}

void OscInputSocket::keep (const juce::String& sender, const juce::OSCBundle::Element& element)
{
    {
        const juce::ScopedLock sl (waitingLock);
        auto& numFromSender = numWaiting[sender];

        if (numFromSender >= maxWaitingPerSender || (int) waiting.size() >= maxWaiting)
        {
            ++numRefused[sender];
            return;
        }

        ++numFromSender;
        waiting.push_back ({ sender, element, juce::Time::getMillisecondCounterHiRes() });
    }

    if (! deliveryScheduled.exchange (true))
        triggerAsyncUpdate();
}

void OscInputSocket::handleAsyncUpdate()
{
    deliverWaiting();
}

void OscInputSocket::timerCallback()
{
    stopTimer();
    deliverWaiting();
}

void OscInputSocket::deliverWaiting()
{
    const auto startedMs = juce::Time::getMillisecondCounterHiRes();
    std::vector<Waiting> taken;
    std::map<juce::String, int> refused;

    {
        const juce::ScopedLock sl (waitingLock);
        taken.swap (waiting);
        refused.swap (numRefused);
        numWaiting.clear();
    }

    for (const auto& [sender, count] : refused)
        getBudget (sender).countDropped (count);

    const auto stillAlive = alive;

    for (const auto& w : taken)
    {
        if (w.element.isBundle())
            handleBundle (w.element.getBundle(), w.arrivedMs);
        else
            handleAlone (w.element.getMessage(), w.arrivedMs);

        if (! *stillAlive)
            return;
    }

    // The framework's queue must empty now and then: what came meanwhile waits a moment.
    bool moreCame = false;

    {
        const juce::ScopedLock sl (waitingLock);
        moreCame = ! waiting.empty() || ! numRefused.empty();

        if (! moreCame)
            deliveryScheduled = false;
    }

    if (moreCame)
        startTimer (juce::jlimit (minDeliveryPauseMs, maxDeliveryPauseMs, (int) (juce::Time::getMillisecondCounterHiRes() - startedMs)));
}

void OscInputSocket::clearWaiting()
{
    cancelPendingUpdate();
    stopTimer();

    const juce::ScopedLock sl (waitingLock);
    waiting.clear();
    numWaiting.clear();
    numRefused.clear();
    deliveryScheduled = false;
}

ReceiverWorkBudget& OscInputSocket::getBudget (const juce::String& sender)
{
    if (auto known = budgets.find (sender); known != budgets.end())
        return *known->second;

    // A flood from ever new ports would otherwise grow the list without end.
    if (budgets.size() >= maxRememberedSenders)
        for (auto i = budgets.begin(); i != budgets.end();)
            i = i->second->isIdle() ? budgets.erase (i) : std::next (i);

    return *budgets.emplace (sender, std::make_unique<ReceiverWorkBudget> (name + " (from " + sender + ")")).first->second;
}

bool OscInputSocket::isWrapper (const juce::OSCBundle& bundle) const
{
    return bundle.getTimeTag().getRawTimeTag() == wrapperTag && bundle.size() == 2 && bundle[1].isMessage()
            && bundle[1].getMessage().size() >= 1 && bundle[1].getMessage()[0].isString();
}

void OscInputSocket::handleAlone (const juce::OSCMessage& message, double arrivedMs)
{
    const ReceiverWorkBudget::Work work (getBudget ({}), arrivedMs);

    if (work.isAllowed())
        handler (message, message.getAddressPattern().toString());
}

void OscInputSocket::handleBundle (const juce::OSCBundle& bundle, double arrivedMs)
{
    if (! isWrapper (bundle))
    {
        forEachOscMessage (bundle, [this, arrivedMs] (const juce::OSCMessage& m) { handleAlone (m, arrivedMs); });
        return;
    }

    const auto& note = bundle[1].getMessage();
    auto& budget = getBudget (note[0].getString());
    int index = 1;

    const auto withNote = [&] (const juce::OSCMessage& m)
    {
        const auto i = index++;
        const ReceiverWorkBudget::Work work (budget, arrivedMs);

        if (! work.isAllowed())
            return;

        const auto parsed = m.getAddressPattern().toString();
        const auto sent = keepAddresses && i < note.size() && note[i].isString() ? note[i].getString() : juce::String();

        // Only a note that reads as this message's address stands for it.
        handler (m, sent.isNotEmpty() && sent.trimCharactersAtEnd ("/") == parsed ? sent : parsed);
    };

    if (bundle[0].isMessage())
        withNote (bundle[0].getMessage());
    else if (bundle[0].isBundle())
        forEachOscMessage (bundle[0].getBundle(), withNote);
}

juce::String OscInputSocket::getListenAddress()
{
    // An OSC input runs cues, snapshots and commands for whoever sends to it, with no password: open
    // on every interface by default it would let anyone on the network run the show.
    const bool everyInterface = appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::oscListenOnAllInterfaces, false);
    return everyInterface ? juce::String() : loopbackAddress;
}
