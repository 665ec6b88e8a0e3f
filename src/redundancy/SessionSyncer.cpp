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

            const auto bytes = MirroringEnvelope::write (message.kind, message.seq, message.payload);
            link.send (bytes.getData(), bytes.getSize());
        }
    }

private:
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
      refreshTimer (std::make_unique<RefreshTimer> (*this)),
      config (c),
      link (*this, c.sharedSecret)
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
    link.listen (config.port, config.bindAddress, partnerAddress);
}

void SessionSyncer::connectAsBackup (const juce::String& primaryAddress)
{
    stop();
    mode = Mode::client;
    link.connect (primaryAddress, config.port);
}

void SessionSyncer::stop()
{
    link.close();
    connected = false;
    mode = Mode::none;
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
    if (active && mode == Mode::server && connected)
        pending.queueFullProject (model.writeProject());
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
    auto batch = pending.takeBatch();

    if (! batch.empty() && connected)
        sender->add (std::move (batch));
}

void SessionSyncer::timerCallback()
{
    if (active && ! model.isLoadingProject())
        flushPending();
}

//==============================================================================
void SessionSyncer::linkConnected()
{
    connected = true;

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
    auto apply = [this] (const juce::MemoryBlock& b)
    {
        if (const auto message = MirroringEnvelope::read (b.getData(), b.getSize()))
            model.applyMessage (*message);
    };

    apply (bytes);

    while (! heldBackMessages.empty())
    {
        const auto next = std::move (heldBackMessages.front());
        heldBackMessages.pop_front();
        apply (next);
    }

    applying = false;
}
