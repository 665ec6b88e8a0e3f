#pragma once

#include <juce_osc/juce_osc.h>

#include <functional>

/**
    Sends the OSC send cues' messages, one datagram each, to the project's OSC destinations. The
    socket is opened once, when the sender is made, by connecting to the local host, port 8001, a
    target no cue uses: every send names a destination's address and port, so a peer sees every cue
    come from the same port. The change message tells the editors that the destinations changed.
    Message thread only.
*/
class OSCCueSender  : public juce::OSCSender,
                      public juce::ChangeBroadcaster
{
public:
    /** One receiver of OSC cues; cues name it by its uid. */
    struct OscDestination
    {
        juce::String ip;
        int port = 0;
        juce::uint32 uid = 0;
        juce::String name;
    };

    static constexpr int defaultTargetPort = 8001;

    OSCCueSender();

    const juce::OwnedArray<OscDestination>& getDestinations() const noexcept   { return destinations; }

    /** Appends the destination and sends the change message. */
    void addDestination (const juce::String& ip, int port, juce::uint32 uid, const juce::String& name);

    /** Removes the destination (cues naming its uid then send nothing) and sends the change message. */
    void removeDestination (int index);

    /** Rewrites the destination, when it is one of the list's, without a change message; false when
        it is not. */
    bool editDestination (const OscDestination&, const juce::String& ip, int port, const juce::String& name);

    /** Deletes every destination (last first) without a change message: the project is being cleared. */
    void clearDestinations();

    /** A uid for a new destination: drawn again while it is 0 (which names none) or another
        destination's. */
    juce::uint32 drawUnusedUid (const std::function<juce::uint32()>& draw) const;

    /** The last destination with the uid, or null. */
    const OscDestination* findDestination (juce::uint32 uid) const noexcept;

    /** One datagram with the message to the destination with the uid; nothing without one. A send
        the network refuses is not reported. */
    void sendToDestination (const juce::OSCMessage&, juce::uint32 uid);

private:
    juce::OwnedArray<OscDestination> destinations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCCueSender)
};
