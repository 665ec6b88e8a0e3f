#include "controllers/OscInputSocket.h"
#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"
#include "controllers/GlobalOscMessageHandler.h"

#include <cstring>
#include <random>
#include <string_view>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace
{
    constexpr int maxDatagramSize = 65535;
    constexpr int maxRelayedSize = 65507;      // what one UDP datagram over IPv4 carries
    constexpr int maxBundleDepth = 8;
    const char* const noteAddress = "/sent";

    // What each socket asks the system for; it grants up to its own limit.
    constexpr int receiveBufferBytes = 8 * 1024 * 1024;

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

    /** The size of the next datagram waiting at the socket, 0 when none waits. */
    int getWaitingBytes (juce::DatagramSocket& socket)
    {
        int size = 0;
        return ::ioctl (socket.getRawSocketHandle(), FIONREAD, &size) == 0 ? size : 0;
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

            const auto sender = senderAddress + ":" + juce::String (senderPort);
            wrap (size, sender);

            if (wrapped.getDataSize() <= (size_t) maxRelayedSize)
                owner.socket->write (loopbackAddress, relayPort, wrapped.getData(), (int) wrapped.getDataSize());
            else
                passOnAlone (size, sender);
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

    /** A datagram too large to wrap goes on as it came, its note handed over in memory. Nothing else
        waits at the private socket meanwhile: the datagram cannot find it full, and it is the one
        datagram the receiver reads that is no wrapper. */
    void passOnAlone (int size, const juce::String& sender)
    {
        while (getWaitingBytes (*owner.relayed) > 0)
        {
            if (threadShouldExit())
                return;

            wait (1);
        }

        auto note = std::make_unique<Note>();
        note->sender = sender;

        for (auto address : addresses)
            note->addresses.add (juce::String::fromUTF8 (address.data(), (int) address.size()));

        {
            const juce::ScopedLock sl (owner.aloneLock);
            owner.aloneNote = std::move (note);
        }

        owner.aloneRead.reset();
        owner.socket->write (loopbackAddress, relayPort, buffer.data(), size);

        while (! owner.aloneRead.wait (100))
            if (threadShouldExit())
                return;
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
}

void OscInputSocket::oscBundleReceived (const juce::OSCBundle& bundle)
{
    if (! isWrapper (bundle))
    {
        keep (bundle, takeAloneNote());
        return;
    }

    const auto& written = bundle[1].getMessage();
    Note note;
    note.sender = written[0].getString();

    for (int i = 1; i < written.size(); ++i)
        note.addresses.add (written[i].isString() ? written[i].getString() : juce::String());

    keep (bundle[0], note);
}

void OscInputSocket::formatErrorReceived (const char* data, int size)
{
    // A wrapper the receiver refused was passed on with its note; a datagram that came alone has been
    // read, and its note is done with.
    const bool isOwnWrapper = size >= 16 && std::memcmp (data, "#bundle", 8) == 0
                                && (juce::uint64) juce::ByteOrder::bigEndianInt64 (data + 8) == wrapperTag;

    if (! isOwnWrapper)
        takeAloneNote();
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

    aloneRead.signal();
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
