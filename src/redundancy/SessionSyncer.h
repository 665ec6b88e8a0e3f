#pragma once

#include "redundancy/MirroringEnvelope.h"
#include "redundancy/MirroringLink.h"
#include "redundancy/MirroringQueue.h"

#include <optional>

/**
    Keeps a backup's project identical to the primary's over the one mirroring link.

    On the primary it listens for the partner, queues the messages of model changes (coalesced by kind
    and key, a full project superseding what came before), and every second flushes them to a sender
    thread that writes them as envelopes, followed by a keep-alive. A backup that connects gets the full
    project first, then the transport. A project too large for one frame is not sent: the backup gets a
    notice of it instead, and the model is told on both sides. On the backup it connects to its primary
    and hands every envelope that reads cleanly to the model, one at a time and in arrival order.

    Every frame of one link, keep-alives included, carries a number above the one before: the backup
    refuses a message whose number is not above the last it took on the same link, so that a frame
    replayed into the stream cannot take the show back. Each link starts a count of its own: a primary
    that starts again, or numbers lower after its clock was set back, is mirrored again on its next
    link. The primary still numbers from its clock: a backup of an earlier version, which keeps the
    count across links, then goes on taking a primary that started again (a pair is upgraded one
    machine at a time). The keep-alives tell a backup
    that its primary still runs, whatever discovery hears; their absence, that the link is dead, however
    established it looks.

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

        /** Primary: a full project was queued, which supersedes everything queued before it; what the
            project does not hold (where the show stands) is queued again after it. */
        virtual void fullProjectQueued() {}

        /** The open project's name for the user's questions; empty for one never saved. */
        virtual juce::String getProjectName()                                 { return {}; }

        /** Backup: writes the open project to a file of its own before a primary's replaces it, and
            names the file in copy; a failure says why. A model without a project keeps nothing. */
        virtual juce::Result keepCopyOfProject (juce::File& copy)            { juce::ignoreUnused (copy); return juce::Result::ok(); }

        /** Primary: a full project of numBytes went out (fitted) or was too large for a frame. */
        virtual void fullProjectSent (juce::int64 numBytes, bool fitted)     { juce::ignoreUnused (numBytes, fitted); }

        /** Backup: a message numbered seq came after one numbered lastSeq and was refused. */
        virtual void staleMessageRefused (juce::int64 seq, juce::int64 lastSeq) { juce::ignoreUnused (seq, lastSeq); }
    };

    struct Config
    {
        int port = MirroringLink::defaultPort;
        juce::String bindAddress;       ///< empty: every local address
        juce::String sharedSecret;
        juce::uint32 maxMessageSize = MirroringFrameCodec::defaultMaxMessageSize;
    };

    enum class Mode { none, server, client };

    static constexpr int flushIntervalMs = 1000;
    static constexpr int refreshDelayMs = 3000;

    /** A backup that has taken nothing from its primary for this long no longer counts it as heard. */
    static constexpr juce::uint32 primarySilenceMs = 3000;

    SessionSyncer (Model& model, const Config& config);
    ~SessionSyncer() override;

    //==============================================================================
    /** Switches mirroring on (sender thread and the flush timer) or off (everything stopped and
        emptied). */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept                      { return active; }

    /** Primary: listens for the backup at partnerAddress only. */
    void startServer (const juce::IPAddress& partnerAddress);

    /** Primary: the address startServer listens for; null when none. */
    const juce::IPAddress& getServedAddress() const noexcept   { return servedAddress; }

    /** Backup: connects to the primary in the background. */
    void connectAsBackup (const juce::String& primaryAddress);

    /** Closes the link and drops everything pending; sequence numbers go on. */
    void stop();

    bool isConnected() const noexcept                   { return connected; }

    /** Backup: connected, and a message (a keep-alive at least) arrived within primarySilenceMs. */
    bool hearsPrimary() const;

    /** Backup: for primarySilenceMs neither a connection was tried nor a byte arrived. A connection that
        looks established may be dead (the primary moved, or vanished without a word): only a new one
        tells. */
    bool isLinkSilent() const;

    /** Signs and checks the frames with this secret from now on; only while not active, when no
        thread of the link runs. */
    void setSharedSecret (const juce::String& secret);

    Mode getMode() const noexcept                       { return mode; }
    int getListeningPort() const                        { return link.getListeningPort(); }
    size_t getMaxMessageSize() const noexcept           { return link.getMaxMessageSize(); }

    //==============================================================================
    /** Primary: a full project 3000 ms after the last of a burst of requests. */
    void refreshProject();

    /** Primary, connected: fills the full-project slot for the next flush. */
    void sendFullProject();

    /** Primary: queues the transport when it differs from the last one queued. */
    void sendTransport();

    /** Queues a message; any thread. */
    void queueMessage (const juce::Identifier& kind, const juce::String& key, const juce::ValueTree& payload);

    /** Hands everything pending to the sender, or drops it when not connected; while the model loads a
        project everything stays pending. */
    void flushPending();

    /** A connected primary that is not loading a project: model changes go out. */
    bool isSending();

private:
    class SendWorker;
    class RefreshTimer;

    void linkConnected() override;
    void linkLost() override;
    void linkMessageReceived (const juce::MemoryBlock& message) override;
    void take (const juce::MemoryBlock& bytes);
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
    std::optional<juce::int64> lastSeq;     // of the link's last message taken; none before its first
    juce::uint32 lastTakenMs = 0, connectTriedMs = 0;
    juce::IPAddress servedAddress;
    MirroringLink link;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SessionSyncer)
};
