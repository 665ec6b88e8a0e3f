#pragma once

#include "redundancy/MirroringEnvelope.h"
#include "redundancy/MirroringLink.h"
#include "redundancy/MirroringQueue.h"

/**
    Keeps a backup's project identical to the primary's over the one mirroring link.

    On the primary it listens for the partner, queues the messages of model changes (coalesced by kind
    and key, a full project superseding what came before), and every second flushes them to a sender
    thread that writes them as envelopes. A backup that connects gets the full project first, then the
    transport. On the backup it connects to its primary and hands every envelope that reads cleanly to
    the model, one at a time and in arrival order.

    The model is reached through Model, so that the link does not depend on how the project is stored.

    Message thread, except queueMessage (any thread) and the sender thread.
*/
class SessionSyncer : private MirroringLink::Listener,
                      private juce::Timer
{
public:
    /** What the link reads from and applies to the project. Called on the message thread. */
    struct Model
    {
        virtual ~Model() = default;

        /** Nothing leaves the primary while a project loads. */
        virtual bool isLoadingProject() = 0;

        /** The whole project as a "ProjectData" tree. */
        virtual juce::ValueTree writeProject() = 0;

        /** The transport as a "Transport" tree: "tempo", "playing", "tsNum", "tsDen". */
        virtual juce::ValueTree readTransport() = 0;

        /** Backup: applies one message that read cleanly. */
        virtual void applyMessage (const MirroringEnvelope::Message& message) = 0;
    };

    struct Config
    {
        int port = MirroringLink::defaultPort;
        juce::String bindAddress;       ///< empty: every local address
        juce::String sharedSecret;
    };

    enum class Mode { none, server, client };

    static constexpr int flushIntervalMs = 1000;
    static constexpr int refreshDelayMs = 3000;

    SessionSyncer (Model& model, const Config& config);
    ~SessionSyncer() override;

    //==============================================================================
    /** Switches mirroring on (sender thread and the flush timer) or off (everything stopped and
        emptied). */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept                      { return active; }

    /** Primary: listens for the backup at partnerAddress only. */
    void startServer (const juce::IPAddress& partnerAddress);

    /** Backup: connects to the primary in the background. */
    void connectAsBackup (const juce::String& primaryAddress);

    /** Closes the link and drops everything pending; sequence numbers go on. */
    void stop();

    bool isConnected() const noexcept                   { return connected; }
    Mode getMode() const noexcept                       { return mode; }
    int getListeningPort() const                        { return link.getListeningPort(); }

    //==============================================================================
    /** Primary: a full project 3000 ms after the last of a burst of requests. */
    void refreshProject();

    /** Primary, connected: fills the full-project slot for the next flush. */
    void sendFullProject();

    /** Primary: queues the transport when it differs from the last one queued. */
    void sendTransport();

    /** Queues a message; any thread. */
    void queueMessage (const juce::Identifier& kind, const juce::String& key, const juce::ValueTree& payload);

    /** Hands everything pending to the sender, or drops it when not connected. */
    void flushPending();

    /** A connected primary that is not loading a project: model changes go out. */
    bool isSending();

private:
    class SendWorker;
    class RefreshTimer;

    void linkConnected() override;
    void linkLost() override;
    void linkMessageReceived (const juce::MemoryBlock& message) override;
    void timerCallback() override;

    Model& model;
    MirroringQueue pending;
    std::unique_ptr<SendWorker> sender;
    std::unique_ptr<RefreshTimer> refreshTimer;
    const Config config;
    bool active = false, connected = false, applying = false;
    Mode mode = Mode::none;
    juce::ValueTree lastTransport;
    std::deque<juce::MemoryBlock> heldBackMessages;
    MirroringLink link;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SessionSyncer)
};
