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

    // What each socket asks the system for; it grants up to its own limit.
    constexpr int receiveBufferBytes = 8 * 1024 * 1024;

    // Datagrams passed on to the receiver that it has not read yet: a few, so that they wait in the
    // senders' lines, not in the private socket's buffer.
    constexpr int maxAheadOfReceiver = 4;
    constexpr size_t largeDatagramSize = 16 * 1024;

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
/** Reads the bound socket as fast as datagrams come, into the senders' lines. */
class OscInputSocket::Reader  : public juce::Thread
{
public:
    explicit Reader (OscInputSocket& o)  : juce::Thread ("OSC input reader"), owner (o)
    {
        buffer.resize ((size_t) maxDatagramSize);
    }

    ~Reader() override   { stopThread (2000); }

    void run() override
    {
        while (! threadShouldExit())
        {
            if (owner.socket->waitUntilReady (true, 100) <= 0)
                continue;

            const auto size = owner.socket->read (buffer.data(), maxDatagramSize, false, senderAddress, senderPort);

            if (size <= 0 || ! mayBeOsc (buffer.data(), size))
                continue;

            const auto sender = senderAddress + ":" + juce::String (senderPort);
            const auto dropped = owner.waiting.add (sender, buffer.data(), size);

            if (dropped.isNotEmpty())
                owner.queue->countDropped (owner, dropped);

            owner.relayWake.signal();
        }
    }

private:
    OscInputSocket& owner;
    std::vector<char> buffer;
    juce::String senderAddress;
    int senderPort = 0;
};

//==============================================================================
/** Passes the waiting datagrams on to the receiver, fairly among the senders and only a few ahead of
    it, each inside a bundle with its note. */
class OscInputSocket::Relay  : public juce::Thread
{
public:
    Relay (OscInputSocket& o, int port)  : juce::Thread ("OSC input relay"), owner (o), relayPort (port) {}

    ~Relay() override   { stopThread (2000); }

    void run() override
    {
        OscDatagramQueue::Datagram next;

        while (! threadShouldExit())
        {
            if (owner.numPassedOn >= maxAheadOfReceiver || ! owner.waiting.takeNext (next))
            {
                waitForReceiver();
                continue;
            }

            wrap (next);

            if (wrapped.getDataSize() > (size_t) maxRelayedSize)
            {
                passOnAlone (next);
                continue;
            }

            // A large datagram goes on alone: the private socket's buffer holds a few of them at least.
            if (wrapped.getDataSize() > largeDatagramSize && ! waitUntilAllRead())
                return;

            passOn (wrapped.getData(), wrapped.getDataSize());
        }
    }

private:
    /** The datagram as the first element of a bundle, the note of its sender (and of its addresses as
        sent, when the socket keeps them) as the second. */
    void wrap (const OscDatagramQueue::Datagram& datagram)
    {
        const auto size = (int) datagram.data.size();
        addresses.clear();

        if (owner.keepAddresses)
            collectAddresses (datagram.data.data(), size, 0, addresses);

        note.reset();
        writeOscString (note, noteAddress, std::strlen (noteAddress));
        const std::string typeTags = "," + std::string (addresses.size() + 1, 's');
        writeOscString (note, typeTags.data(), typeTags.size());
        writeOscString (note, datagram.sender.toRawUTF8(), datagram.sender.getNumBytesAsUTF8());

        for (auto address : addresses)
            writeOscString (note, address.data(), address.size());

        wrapped.reset();
        wrapped.write ("#bundle", 8);
        wrapped.writeInt64BigEndian ((juce::int64) owner.wrapperTag);
        wrapped.writeIntBigEndian (size);
        wrapped.write (datagram.data.data(), (size_t) size);
        wrapped.writeIntBigEndian ((int) note.getDataSize());
        wrapped << note;
    }

    /** A datagram too large to wrap goes on as it came, once the receiver has read everything passed on
        before, with its note handed over in memory: it is the one datagram the receiver reads that is
        no wrapper. */
    void passOnAlone (const OscDatagramQueue::Datagram& datagram)
    {
        if (! waitUntilAllRead())
            return;

        auto aloneNote = std::make_unique<Note>();
        aloneNote->sender = datagram.sender;

        for (auto address : addresses)
            aloneNote->addresses.add (juce::String::fromUTF8 (address.data(), (int) address.size()));

        {
            const juce::ScopedLock sl (owner.aloneLock);
            owner.aloneNote = std::move (aloneNote);
        }

        passOn (datagram.data.data(), datagram.data.size());
    }

    void passOn (const void* data, size_t size)
    {
        ++owner.numPassedOn;
        lastPassedOnMs = juce::Time::getMillisecondCounter();

        if (owner.socket->write (loopbackAddress, relayPort, data, (int) size) < 0)
            owner.datagramRead();
    }

    /** False when the thread is to stop meanwhile. */
    bool waitUntilAllRead()
    {
        while (owner.numPassedOn > 0)
        {
            if (threadShouldExit())
                return false;

            waitForReceiver();
        }

        return true;
    }

    /** Waits for a datagram to come or for the receiver to read one. What the receiver has not read
        for a second is taken as lost on the way (the system dropped it): it must not stop the input. */
    void waitForReceiver()
    {
        owner.relayWake.wait (100);

        const auto now = juce::Time::getMillisecondCounter();

        if (owner.numPassedOn > 0 && now - juce::jmax (owner.lastReadMs.load(), lastPassedOnMs) > 1000)
            owner.numPassedOn = 0;
    }

    OscInputSocket& owner;
    const int relayPort;
    std::vector<std::string_view> addresses;
    juce::MemoryOutputStream note, wrapped;
    juce::uint32 lastPassedOnMs = 0;
};

//==============================================================================
OscInputSocket::OscInputSocket (juce::OSCReceiver& r, const juce::String& receiverName, MessageHandler h,
                                bool keepAddressesAsSent, ValueTest isValueMessage)
    : receiver (r), name (receiverName), handler (std::move (h)), keepAddresses (keepAddressesAsSent),
      valueTest (std::move (isValueMessage)),
      wrapperTag ([]
      {
          std::random_device device;
          return ((juce::uint64) device() << 32) | device();
      }())
{
    // Before the receiver's thread runs: it calls its listeners without a lock.
    receiver.addListener (static_cast<juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>*> (this));
    receiver.registerFormatErrorHandler ([this] (const char* data, int size) { formatErrorReceived (data, size); });
}

OscInputSocket::~OscInputSocket()
{
    close();
    receiver.registerFormatErrorHandler (nullptr);
    receiver.removeListener (static_cast<juce::OSCReceiver::Listener<juce::OSCReceiver::RealtimeCallback>*> (this));
    queue->removeAll (*this);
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
    numPassedOn = 0;
    relay = std::make_unique<Relay> (*this, relayed->getBoundPort());
    reader = std::make_unique<Reader> (*this);
    relay->startThread();
    reader->startThread();
    return true;
}

void OscInputSocket::close()
{
    if (socket == nullptr)
        return;

    // The receiver's thread, the reader and the relay use the sockets: they stop before the sockets close.
    receiver.disconnect();
    reader.reset();
    relay.reset();
    relayed.reset();
    socket.reset();
    waiting.clear();

    {
        const juce::ScopedLock sl (aloneLock);
        aloneNote.reset();
    }

    queue->removeAll (*this);
}

//==============================================================================
void OscInputSocket::oscMessageReceived (const juce::OSCMessage& message)
{
    keep (message, takeAloneNote());
    datagramRead();
}

void OscInputSocket::oscBundleReceived (const juce::OSCBundle& bundle)
{
    if (isWrapper (bundle))
    {
        const auto& written = bundle[1].getMessage();
        Note note;
        note.sender = written[0].getString();

        for (int i = 1; i < written.size(); ++i)
            note.addresses.add (written[i].isString() ? written[i].getString() : juce::String());

        keep (bundle[0], note);
    }
    else
    {
        keep (bundle, takeAloneNote());
    }

    datagramRead();
}

void OscInputSocket::formatErrorReceived (const char* data, int size)
{
    // A wrapper the receiver refused was passed on with its note; a datagram that came alone has been
    // read, and its note is done with.
    const bool isOwnWrapper = size >= 16 && std::memcmp (data, "#bundle", 8) == 0
                                && (juce::uint64) juce::ByteOrder::bigEndianInt64 (data + 8) == wrapperTag;

    if (! isOwnWrapper)
        takeAloneNote();

    datagramRead();
}

void OscInputSocket::datagramRead()
{
    // Never below nothing: one taken as lost may still come.
    for (auto n = numPassedOn.load(); n > 0 && ! numPassedOn.compare_exchange_weak (n, n - 1);) {}

    lastReadMs = juce::Time::getMillisecondCounter();
    relayWake.signal();
}

OscInputSocket::Note OscInputSocket::takeAloneNote()
{
    Note note;

    {
        const juce::ScopedLock sl (aloneLock);

        if (aloneNote != nullptr)
            note = std::move (*aloneNote);

        aloneNote.reset();
    }

    return note;
}

bool OscInputSocket::isWrapper (const juce::OSCBundle& bundle) const
{
    return bundle.getTimeTag().getRawTimeTag() == wrapperTag && bundle.size() == 2 && bundle[1].isMessage()
            && bundle[1].getMessage().size() >= 1 && bundle[1].getMessage()[0].isString();
}

void OscInputSocket::keep (const juce::OSCBundle::Element& datagram, const Note& note)
{
    int index = 0;

    const auto keepMessage = [&] (const juce::OSCMessage& message)
    {
        const auto i = index++;
        const auto parsed = message.getAddressPattern().toString();
        const auto sent = keepAddresses && i < note.addresses.size() ? note.addresses[i] : juce::String();

        // Only a note that reads as this message's address stands for it.
        queue->add (*this, note.sender, message, sent.isNotEmpty() && sent.trimCharactersAtEnd ("/") == parsed ? sent : parsed);
    };

    if (datagram.isMessage())
        keepMessage (datagram.getMessage());
    else if (datagram.isBundle())
        forEachOscMessage (datagram.getBundle(), keepMessage);
}

void OscInputSocket::handleWaitingMessage (const juce::OSCMessage& message, const juce::String& addressAsSent)
{
    handler (message, addressAsSent);
}

bool OscInputSocket::isValue (const juce::OSCMessage& message)
{
    return valueTest != nullptr && valueTest (message);
}

juce::String OscInputSocket::getListenAddress()
{
    // An OSC input runs cues, snapshots and commands for whoever sends to it, with no password: open
    // on every interface by default it would let anyone on the network run the show.
    const bool everyInterface = appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::oscListenOnAllInterfaces, false);
    return everyInterface ? juce::String() : loopbackAddress;
}
