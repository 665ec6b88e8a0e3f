#pragma once

#include <gtest/gtest.h>

#include "app/DispatchMessages.h"
#include "app/ProgramWindow.h"
#include "app/VmOSCcommand.h"
#include "controllers/OscInputSocket.h"
#include "controllers/ReceiverWorkBudget.h"
#include "processors/GlobalSnapshot.h"
#include "processors/GlobalSnapshotListener.h"
#include "support/LoopbackPorts.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_osc/juce_osc.h>

#include <map>
#include <unistd.h>

namespace osctest
{
    using velmora::test::dispatchMessagesUntil;

    /** A command target with commands given as (id, short name, category); it records what it performs. */
    struct CommandsTarget  : public juce::ApplicationCommandTarget
    {
        struct Command
        {
            juce::CommandID id;
            const char* shortName;
            const char* category;
        };

        explicit CommandsTarget (std::vector<Command> c) : commands (std::move (c)) {}

        juce::ApplicationCommandTarget* getNextCommandTarget() override  { return nullptr; }

        bool perform (const InvocationInfo& info) override
        {
            performed.push_back (info.commandID);
            return true;
        }

        void getAllCommands (juce::Array<juce::CommandID>& ids) override
        {
            for (auto& c : commands)
                ids.add (c.id);
        }

        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
        {
            for (auto& c : commands)
                if (c.id == id)
                    info.setInfo (c.shortName, {}, c.category, 0);
        }

        std::vector<Command> commands;
        std::vector<juce::CommandID> performed;
    };

    inline int findFreeUdpPort()    { return velmora::test::LoopbackPorts::freeUdp(); }

    /** Holds the calling thread for that many milliseconds of its processor time, as costly work does. */
    inline void workFor (double ms)
    {
        for (const auto started = ReceiverWorkBudget::getThreadProcessorMs(); ReceiverWorkBudget::getThreadProcessorMs() - started < ms;) {}
    }

    /** One OSC message as a client writes it: each string padded with zeros to a multiple of four, and
        a blob argument when one is given. */
    inline juce::MemoryBlock oscElement (const juce::String& address, const juce::MemoryBlock* blob = nullptr)
    {
        juce::MemoryOutputStream out;

        for (const auto& text : { address, juce::String (blob != nullptr ? ",b" : ",") })
        {
            out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
            out.writeRepeatedByte (0, 4 - text.getNumBytesAsUTF8() % 4);
        }

        if (blob != nullptr)
        {
            out.writeIntBigEndian ((int) blob->getSize());
            out.write (blob->getData(), blob->getSize());
            out.writeRepeatedByte (0, (4 - blob->getSize() % 4) % 4);
        }

        return out.getMemoryBlock();
    }

    /** A bundle of such elements, to be carried out at once. */
    inline juce::MemoryBlock oscBundle (const std::vector<juce::MemoryBlock>& elements)
    {
        juce::MemoryOutputStream out;
        out.write ("#bundle", 8);
        out.writeInt64BigEndian (1);

        for (auto& element : elements)
        {
            out.writeIntBigEndian ((int) element.getSize());
            out.write (element.getData(), element.getSize());
        }

        return out.getMemoryBlock();
    }

    /** Makes the recall of each global snapshot named in costMs hold the message thread that long, as a
        large project's recall does, and records the recalls and the time they took. */
    struct SlowRecalls  : public GlobalSnapshotListener
    {
        explicit SlowRecalls (std::map<juce::String, double> costs)  : costMs (std::move (costs)) {}

        void globalSnapshotRemoved (GlobalSnapshot*) override {}
        void globalSnapshotsChanged() override {}
        void globalSnapshotsCleared() override {}

        void globalSnapshotRecalled (GlobalSnapshot* snapshot, int) override
        {
            const auto name = snapshot != nullptr ? snapshot->getName() : juce::String();

            if (const auto cost = costMs.find (name); cost != costMs.end())
            {
                workFor (cost->second);
                spentMs += cost->second;
            }

            recalled.add (name);
        }

        const std::map<juce::String, double> costMs;
        juce::StringArray recalled;
        double spentMs = 0.0;
    };

    /** The local-address column of the kernel's socket table for UDP (IPv4 or IPv6) whose port is
        the given one, empty when no socket is bound to it. */
    inline juce::String udpTableAddress (int port, const char* table)
    {
        juce::StringArray lines;
        lines.addLines (juce::File (table).loadFileAsString());

        for (auto& line : lines)
        {
            const auto local = juce::StringArray::fromTokens (line.trim(), " ", "")[1];

            if (local.containsChar (':') && local.fromLastOccurrenceOf (":", false, false).getHexValue32() == port)
                return local.upToLastOccurrenceOf (":", false, false);
        }

        return {};
    }

    /** The IPv4 address (as "a.b.c.d") the UDP socket on the port listens on, empty when none does: the
        kernel's socket table shows the interface a socket was bound to. */
    inline juce::String udpBindAddress (int port)
    {
        const auto hexAddress = udpTableAddress (port, "/proc/net/udp");

        if (hexAddress.length() != 8)
            return {};

        // Little-endian in the table: 0100007F is 127.0.0.1.
        const auto value = (juce::uint32) hexAddress.getHexValue32();
        return juce::String (value & 0xff) + "." + juce::String ((value >> 8) & 0xff) + "."
                 + juce::String ((value >> 16) & 0xff) + "." + juce::String (value >> 24);
    }

    /** The rows of the kernel's socket table for this process's UDP sockets on 127.0.0.1, split into
        columns, found through the process's open files. */
    inline std::vector<juce::StringArray> ownLoopbackUdpSockets()
    {
        juce::StringArray ownSockets;

        for (int fd = 0; fd < 4096; ++fd)
        {
            char target[64] = {};

            if (::readlink (("/proc/self/fd/" + juce::String (fd)).toRawUTF8(), target, sizeof (target) - 1) > 0
                 && juce::String (target).startsWith ("socket:["))
                ownSockets.add (juce::String (target).fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false));
        }

        juce::StringArray lines;
        lines.addLines (juce::File ("/proc/net/udp").loadFileAsString());
        std::vector<juce::StringArray> rows;

        for (const auto& line : lines)
        {
            auto columns = juce::StringArray::fromTokens (line.trim(), " ", "");
            columns.removeEmptyStrings();

            if (columns.size() > 12 && columns[1].startsWith ("0100007F:") && ownSockets.contains (columns[9]))
                rows.push_back (columns);
        }

        return rows;
    }

    /** The ports of this process's UDP sockets on 127.0.0.1. */
    inline juce::Array<int> ownLoopbackUdpPorts()
    {
        juce::Array<int> ports;

        for (const auto& columns : ownLoopbackUdpSockets())
            ports.add (columns[1].fromFirstOccurrenceOf (":", false, false).getHexValue32());

        return ports;
    }

    /** The datagrams the system has dropped at this process's UDP sockets on 127.0.0.1 so far, as they
        came while a socket's receive buffer was full: the system drops them whoever sent them. */
    inline juce::int64 ownLoopbackUdpDrops()
    {
        juce::int64 drops = 0;

        for (const auto& columns : ownLoopbackUdpSockets())
            drops += columns[12].getLargeIntValue();

        return drops;
    }

    /** Whether any UDP socket, IPv4 or IPv6, is bound to the port. */
    inline bool isUdpPortBound (int port)
    {
        return udpTableAddress (port, "/proc/net/udp").isNotEmpty() || udpTableAddress (port, "/proc/net/udp6").isNotEmpty();
    }

    /** An OSC destination on 127.0.0.1 that keeps what it receives, in the order it came from all
        senders together (the program's own inputs keep each sender's order only). */
    class OscInbox  : private juce::OSCReceiver::Listener<juce::OSCReceiver::MessageLoopCallback>
    {
    public:
        OscInbox()
        {
            EXPECT_TRUE (socket.bindToPort (0, "127.0.0.1"));
            receiver.addListener (this);
            EXPECT_TRUE (receiver.connectToSocket (socket));
        }

        ~OscInbox() override
        {
            receiver.disconnect();
            receiver.removeListener (this);
        }

        int getPort() const                                  { return socket.getBoundPort(); }

        /** Delivers messages until at least count have arrived since the last take. */
        bool waitFor (size_t count, int timeoutMs = 20000)
        {
            return dispatchMessagesUntil ([this, count] { return messages.size() >= count; }, timeoutMs);
        }

        /** The first message to the address; fails the test when none has come. */
        juce::OSCMessage waitForAddress (const juce::String& address, int timeoutMs = 20000)
        {
            const juce::OSCMessage* found = nullptr;
            dispatchMessagesUntil ([&]
            {
                for (auto& m : messages)
                    if (m.getAddressPattern().toString() == address)
                        return (found = &m) != nullptr;

                return false;
            }, timeoutMs);

            EXPECT_NE (found, nullptr) << "no " << address;
            return found != nullptr ? *found : juce::OSCMessage ("/none");
        }

        std::vector<juce::OSCMessage> take()                 { return std::exchange (messages, {}); }

        juce::StringArray addresses() const
        {
            juce::StringArray result;

            for (auto& m : messages)
                result.add (m.getAddressPattern().toString());

            return result;
        }

        std::vector<juce::OSCMessage> messages;

    private:
        void oscMessageReceived (const juce::OSCMessage& m) override    { messages.push_back (m); }

        void oscBundleReceived (const juce::OSCBundle& bundle) override
        {
            for (auto& element : bundle)
                if (element.isMessage())
                    messages.push_back (element.getMessage());
                else if (element.isBundle())
                    oscBundleReceived (element.getBundle());
        }

        juce::DatagramSocket socket { false };
        juce::OSCReceiver receiver;
    };

    /** Sends to a port of 127.0.0.1, as an OSC client of the program would. */
    struct OscClient
    {
        explicit OscClient (int port)                         { EXPECT_TRUE (sender.connect ("127.0.0.1", port)); }

        template <typename... Args>
        void send (const juce::String& address, Args&&... args)
        {
            EXPECT_TRUE (sender.send (juce::OSCMessage (juce::OSCAddressPattern (address), std::forward<Args> (args)...)));
        }

        juce::OSCSender sender;
    };

    /** Polls the view sets through the client and delivers messages until the poll's whole answer is
        in the inbox: one update for each of the window's view sets, the last set's update last. The
        receiver handles what it gets in order, so all it got before the poll has then been handled and
        answered; and no part of the answer is left to come later, where it would pass for the answer
        to the next poll. The number of view sets is read while waiting, as the receiver reads it when
        it answers. False when the answer did not come. */
    inline bool pollViewSets (OscClient& client, OscInbox& inbox, const ProgramWindow& window, int timeoutMs = 20000)
    {
        const auto answersEnded = [&]
        {
            const auto last = window.getViewSetNames().size() - 1;
            int n = 0;

            for (auto& m : inbox.messages)
                if (m.getAddressPattern().toString() == VmOSCcommand::OSC_ViewSetUpdate
                     && m.size() == 2 && m[1].isInt32() && m[1].getInt32() == last)
                    ++n;

            return n;
        };

        const auto before = answersEnded();
        client.send (VmOSCcommand::OSC_ViewSetRefresh);
        return dispatchMessagesUntil ([&] { return answersEnded() > before; }, timeoutMs);
    }

    inline juce::String describe (const juce::OSCMessage& m)
    {
        auto text = m.getAddressPattern().toString();

        for (auto& a : m)
            text << " " << (a.isFloat32() ? "f" + juce::String (a.getFloat32())
                           : a.isInt32() ? "i" + juce::String (a.getInt32())
                           : a.isString() ? "s" + a.getString() : juce::String ("?"));
        return text;
    }

    inline juce::StringArray describe (const std::vector<juce::OSCMessage>& messages)
    {
        juce::StringArray result;

        for (auto& m : messages)
            result.add (describe (m));

        return result;
    }
}
