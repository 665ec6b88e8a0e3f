#include "redundancy/SessionSyncer.h"
#include "app/MirroringIDs.h"

//==============================================================================
/** The "RedundancySender" thread: builds and writes the envelopes, off the message thread. */
class SessionSyncer::SendWorker : public juce::Thread
{
public:
    explicit SendWorker (MirroringLink& l) : juce::Thread ("RedundancySender"), link (l) {}
    ~SendWorker() override      { stopThread (2000); }

    void add (std::vector<MirroringQueue::Message> batch)
    {
        {
            const juce::ScopedLock sl (queueLock);
            for (auto& message : batch)
                queue.push_back (std::move (message));
        }

        notify();
    }

    void clear()
    {
        const juce::ScopedLock sl (queueLock);
        queue.clear();
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            MirroringQueue::Message message;
            {
                const juce::ScopedLock sl (queueLock);

                if (! queue.empty())
                {
                    message = std::move (queue.front());
                    queue.pop_front();
                }
            }

            if (message.kind.isNull())
            {
                wait (-1);
                continue;
            }

            auto bytes = MirroringEnvelope::write (message.kind, message.seq, message.payload);

            if (message.kind == MirroringIDs::projectData)
            {
                const auto size = (juce::int64) bytes.getSize();
                const auto fits = bytes.getSize() <= link.getMaxMessageSize();
                projectReport = fits ? size : -size;

                // The backup keeps what it has, and learns why nothing newer comes.
                if (! fits)
                {
                    juce::ValueTree notice (MirroringIDs::projectTooLarge);
                    notice.setProperty ("size", size, nullptr);
                    notice.setProperty ("limit", (juce::int64) link.getMaxMessageSize(), nullptr);
                    bytes = MirroringEnvelope::write (MirroringIDs::projectTooLarge, message.seq, notice);
                }
            }

            link.send (bytes.getData(), bytes.getSize());
        }
    }

    /** The size of the last full project written, negative when it was too large; 0 when none since
        the last call. */
    juce::int64 takeProjectReport()     { return projectReport.exchange (0); }

private:
    std::atomic<juce::int64> projectReport { 0 };
    MirroringLink& link;
    juce::CriticalSection queueLock;
    std::deque<MirroringQueue::Message> queue;
};

//==============================================================================
/** Debounces full-project refreshes: every request restarts the countdown. */
class SessionSyncer::RefreshTimer : public juce::Timer
{
public:
    explicit RefreshTimer (SessionSyncer& s) : owner (s) {}

    void timerCallback() override
    {
        stopTimer();
        owner.sendFullProject();
    }

private:
    SessionSyncer& owner;
};

//==============================================================================
SessionSyncer::SessionSyncer (Model& m, const Config& c)
    : model (m),
      // From the clock, for a backup of an earlier version that keeps the count across links.
      pending (juce::Time::currentTimeMillis() * 1000),
      refreshTimer (std::make_unique<RefreshTimer> (*this)),
      config (c),
      link (*this, c.sharedSecret, c.maxMessageSize)
{
    sender = std::make_unique<SendWorker> (link);
}

SessionSyncer::~SessionSyncer()
{
    stopTimer();
    refreshTimer->stopTimer();
    sender.reset();
    link.close();
}

void SessionSyncer::setActive (bool shouldBeActive)
{
    if (shouldBeActive)
    {
        active = true;
        sender->startThread();
        startTimer (flushIntervalMs);
        return;
    }

    stop();
    active = false;
    stopTimer();
    refreshTimer->stopTimer();
    sender->stopThread (2000);
    sender->clear();
}

void SessionSyncer::startServer (const juce::IPAddress& partnerAddress)
{
    link.close();
    mode = Mode::server;
    servedAddress = partnerAddress;
    link.listen (config.port, config.bindAddress, partnerAddress);
}

void SessionSyncer::connectAsBackup (const juce::String& primaryAddress)
{
    stop();
    mode = Mode::client;
    connectTriedMs = juce::Time::getMillisecondCounter();
    link.connect (primaryAddress, config.port);
}

void SessionSyncer::setSharedSecret (const juce::String& secret)
{
    jassert (! active);
    link.setSharedSecret (secret);
}

void SessionSyncer::stop()
{
    link.close();
    connected = false;
    mode = Mode::none;
    servedAddress = {};
    pending.clear();
    sender->clear();
    heldBackMessages.clear();
    lastTransport = {};
}

//==============================================================================
bool SessionSyncer::isSending()
{
    return mode == Mode::server && connected && ! model.isLoadingProject();
}

void SessionSyncer::refreshProject()
{
    if (active && mode == Mode::server)
        refreshTimer->startTimer (refreshDelayMs);
}

void SessionSyncer::sendFullProject()
{
    if (! (active && mode == Mode::server && connected))
        return;

    pending.queueFullProject (model.writeProject());
    model.fullProjectQueued();
}

void SessionSyncer::sendTransport()
{
    if (! isSending())
        return;

    const auto transport = model.readTransport();

    // A tempo that is not a number never equals itself, so it always goes out.
    if (lastTransport.isValid() && transport.isEquivalentTo (lastTransport))
        return;

    lastTransport = transport.createCopy();
    queueMessage (MirroringIDs::transport, {}, transport);
}

void SessionSyncer::queueMessage (const juce::Identifier& kind, const juce::String& key, const juce::ValueTree& payload)
{
    pending.queue (kind, key, payload);
}

void SessionSyncer::flushPending()
{
    // Every flush comes here: what a load's nested message loops would let out (the emptied project
    // among it) waits until the load is done, and is then superseded by the loaded project.
    if (model.isLoadingProject())
        return;

    auto batch = pending.takeBatch();

    if (! batch.empty() && connected)
        sender->add (std::move (batch));
}

void SessionSyncer::timerCallback()
{
    if (! active)
        return;

    flushPending();

    if (mode == Mode::server && connected)
        sender->add ({ pending.takeSingle (MirroringIDs::keepAlive, juce::ValueTree (MirroringIDs::keepAlive)) });

    if (const auto report = sender->takeProjectReport(); report != 0)
        model.fullProjectSent (std::abs (report), report > 0);
}

bool SessionSyncer::hearsPrimary() const
{
    return mode == Mode::client && connected
        && juce::Time::getMillisecondCounter() - lastTakenMs < primarySilenceMs;
}

bool SessionSyncer::isLinkSilent() const
{
    const auto nowMs = juce::Time::getMillisecondCounter();
    const auto receivedMs = link.getLastReceivedMs();
    auto quietSince = [nowMs] (juce::uint32 ms) { return nowMs - ms >= primarySilenceMs; };

    return mode == Mode::client && quietSince (connectTriedMs) && (receivedMs == 0 || quietSince (receivedMs));
}

//==============================================================================
void SessionSyncer::linkConnected()
{
    // A new link counts from its own first message: the primary at its other end may have started
    // again, with a clock set back.
    connected = true;
    lastSeq.reset();
    lastTakenMs = juce::Time::getMillisecondCounter();

    if (mode == Mode::server)
    {
        sendFullProject();
        lastTransport = {};
        sendTransport();
    }
}

void SessionSyncer::linkLost()
{
    connected = false;
    sender->clear();
}

void SessionSyncer::linkMessageReceived (const juce::MemoryBlock& bytes)
{
    if (! active || mode != Mode::client)
        return;

    // Loading a project may run a nested message loop that delivers the next message; it waits here
    // and is applied, in arrival order, once the current one is done.
    if (applying)
    {
        heldBackMessages.push_back (bytes);
        return;
    }

    applying = true;
    take (bytes);

    while (! heldBackMessages.empty())
    {
        const auto next = std::move (heldBackMessages.front());
        heldBackMessages.pop_front();
        take (next);
    }

    applying = false;
}

void SessionSyncer::take (const juce::MemoryBlock& bytes)
{
    const auto message = MirroringEnvelope::read (bytes.getData(), bytes.getSize());

    if (! message.has_value())
        return;

    if (lastSeq.has_value() && message->seq <= *lastSeq)
    {
        model.staleMessageRefused (message->seq, *lastSeq);
        return;
    }

    lastSeq = message->seq;
    lastTakenMs = juce::Time::getMillisecondCounter();

    if (message->kind != MirroringIDs::keepAlive)
        model.applyMessage (*message);
}
