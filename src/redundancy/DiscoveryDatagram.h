#pragma once

#include "redundancy/MessageAuthenticator.h"
#include "redundancy/NetworkDevice.h"

/**
    The datagrams of peer discovery: the greeting word and the one-line "VelmoraRedundancy" element,
    written and read without any socket.

    Reading is strict because every datagram comes from whoever is on the network: an over-long
    datagram is cut, a text that is no element of the right name, a missing or blank id, this
    machine's own id, another protocol number and an unknown message type are all refused before
    anything of them reaches the peer list or the control words. With a shared secret every element
    carries the sender's "counter", which only grows, and ends with a "mac" attribute, the HMAC of the
    element as written without it; elements without a valid one are refused too, and the receiver
    judges from the counter whether the element is fresh. Such a refusal, and an element signed for a
    machine that has no secret, are told in Received::secret with the sender the element claims to be,
    so that a pair whose secrets differ can say so.

    @code
    const auto received = DiscoveryDatagram::parse (data, numBytes, ownId, 1);

    if (received.kind == DiscoveryDatagram::identity)
        peers.update (received.sender);
    @endcode

    Stateless; any thread.
*/
class DiscoveryDatagram
{
public:
    static constexpr const char* greeting = "TarnwickHello";
    static constexpr int discoveryPort = 54152;

    /** Longer datagrams are cut to this many bytes before they are read. */
    static constexpr int maxDatagramSize = 2047;

    /** Shorter datagrams are no message at all (the greeting aside). */
    static constexpr int minMessageSize = 11;

    enum Kind
    {
        ignored,
        hello,
        identity,   ///< "idMessage"
        control     ///< "generic": a control word in controlWord
    };

    /** This machine as it describes itself in every message. */
    struct Sender
    {
        juce::String id, name;
        int protocol = 1;
        juce::String status;    ///< written only when hasStatus
        int statusCode = 0;
        bool hasStatus = true;
        juce::int64 counter = 0;    ///< written only when signed
    };

    /** How the element stands against this machine's shared secret. */
    enum class Secret
    {
        passed,     ///< signed with this machine's secret, or neither signs
        failed,     ///< this machine has a secret, and the element is not signed with it: refused
        unchecked   ///< the element is signed, and this machine has no secret to check it with
    };

    struct Received
    {
        Kind kind = ignored;
        NetworkDevice sender;       ///< identity and control, and the unchecked claim of a failed element;
                                    ///< lastSeen is left for the caller
        juce::String controlWord;   ///< control only
        juce::int64 counter = 0;    ///< identity and control; 0 when there is none
        Secret secret = Secret::passed;
    };

    /** The greeting word's bytes, without a terminating zero. */
    static juce::MemoryBlock buildHello();

    /** An "idMessage" element as the datagram's bytes. */
    static juce::MemoryBlock buildIdentity (const Sender& self, const MessageAuthenticator& auth = {});

    /** A "generic" element carrying one control word. */
    static juce::MemoryBlock buildControl (const Sender& self, const juce::String& word,
                                           const MessageAuthenticator& auth = {});

    /** Reads one datagram as received from sourceAddress and sourcePort. */
    static Received parse (const void* data, size_t numBytes, const juce::String& ownId, int ownProtocol,
                           const juce::IPAddress& sourceAddress, int sourcePort,
                           const MessageAuthenticator& auth = {});

    /** The machine's host name cut before its last ".local" (in any letter case); a name without one
        stays whole. */
    static juce::String computerNameFromHostName (const juce::String& hostName);

private:
    static juce::MemoryBlock build (const Sender& self, const juce::String& messageType, const juce::String* word,
                                    const MessageAuthenticator& auth);
    static bool stripValidMac (juce::String& text, const MessageAuthenticator& auth);
};
