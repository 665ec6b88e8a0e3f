#include "controllers/OscWorkQueue.h"

#include <cmath>
#include <optional>

namespace
{
    constexpr double logIntervalMs = 10000.0;

    // A value is looked at against this many messages after it, at most, for a later one that replaces it.
    constexpr size_t maxLookAhead = 64;

    // Beyond this many senders, those with nothing waiting and no time owed are forgotten.
    constexpr size_t maxIdleFlows = 256;

    /** A typical cost that follows the costs as they come, by their ratios: one command of 600 ms among
        messages of 0.05 ms does not make the next ones look costly, a flood of costly ones does within
        a few messages. */
    double followCost (double typicalMs, double costMs, double weight)
    {
        constexpr double leastMs = 0.001;
        return std::exp ((1.0 - weight) * std::log (juce::jmax (leastMs, typicalMs)) + weight * std::log (juce::jmax (leastMs, costMs)));
    }

    /** Roughly what a waiting message takes in memory. */
    size_t approximateBytes (const juce::OSCMessage& message, const juce::String& addressAsSent)
    {
        auto bytes = (size_t) (128 + message.getAddressPattern().toString().getNumBytesAsUTF8() + addressAsSent.getNumBytesAsUTF8());

        for (auto& argument : message)
            bytes += 16 + (argument.isString() ? argument.getString().getNumBytesAsUTF8()
                                               : argument.isBlob() ? argument.getBlob().getSize() : 0);

        return bytes;
    }
}

//==============================================================================
struct OscWorkQueue::Item
{
    Receiver* receiver = nullptr;
    std::unique_ptr<juce::OSCMessage> message;     // none once it has been taken or dropped
    juce::String address, addressAsSent;
    juce::uint64 order = 0;                        // among all messages added
    size_t bytes = 0;
    double estimatedMs = 0.0;
    bool mayBeValue = false, hasLaterValue = false;
    std::optional<juce::uint64> replaces;          // the running number of the earlier value it replaces
};

/** What one sender has waiting, and the time its messages have taken. */
struct OscWorkQueue::Flow
{
    std::deque<Item> items;                 // in the order they came, spent ones among them
    juce::uint64 firstNumber = 0;           // the running number of the first item
    int numLive = 0, numWithLaterValue = 0;
    size_t bytes = 0;
    double waitingMs = 0.0;

    // The time its messages have taken, counted from where the others stood when it began to wait.
    double servedMs = 0.0;

    // What its messages typically take; below 0 before one has been handled.
    double costMs = -1.0;

    // The latest value to each address, in the run of values that ends its line.
    std::map<std::pair<Receiver*, juce::String>, juce::uint64> latestValues;

    int numDropped = 0;
    juce::String droppedBy;
};

/** A message taken for the message thread. */
struct OscWorkQueue::Taken
{
    Flow* flow = nullptr;
    Receiver* receiver = nullptr;
    std::unique_ptr<juce::OSCMessage> message;
    juce::String addressAsSent;
    bool replaced = false;
};

//==============================================================================
OscWorkQueue::OscWorkQueue() = default;

OscWorkQueue::~OscWorkQueue()
{
    cancelPendingUpdate();
    stopTimer();
}

void OscWorkQueue::add (Receiver& receiver, const juce::String& sender, const juce::OSCMessage& message, const juce::String& addressAsSent)
{
    Item item;
    item.receiver = &receiver;
    item.message = std::make_unique<juce::OSCMessage> (message);
    item.address = message.getAddressPattern().toString();
    item.addressAsSent = addressAsSent;
    item.bytes = approximateBytes (message, addressAsSent);
    item.mayBeValue = message.size() == 1 && message[0].isFloat32() && ! message.getAddressPattern().containsWildcards();

    {
        const juce::ScopedLock sl (lock);
        auto& slot = flows[sender];

        if (slot == nullptr)
            slot = std::make_unique<Flow>();

        auto& flow = *slot;
        item.order = numAdded++;
        item.estimatedMs = flow.costMs >= 0.0 ? flow.costMs : typicalCostMs;

        // A sender that begins to wait starts level with the others: a quiet one saves no credit.
        if (flow.numLive == 0)
            flow.servedMs = juce::jmax (flow.servedMs, virtualMs);

        const auto number = flow.firstNumber + flow.items.size();

        if (item.mayBeValue)
        {
            const auto key = std::make_pair (&receiver, item.address);

            if (const auto latest = flow.latestValues.find (key); latest != flow.latestValues.end())
            {
                auto& earlier = flow.items[(size_t) (latest->second - flow.firstNumber)];
                earlier.hasLaterValue = true;
                ++flow.numWithLaterValue;
                item.replaces = latest->second;
            }

            flow.latestValues[key] = number;
        }
        else
        {
            // A command stands between the values before it and those after it.
            flow.latestValues.clear();
        }

        ++flow.numLive;
        flow.bytes += item.bytes;
        flow.waitingMs += item.estimatedMs;
        ++numWaiting;
        waitingBytes += item.bytes;
        waitingMs += item.estimatedMs;
        flow.items.push_back (std::move (item));

        keepWithinBounds();
    }

    if (! deliveryScheduled.exchange (true))
        triggerAsyncUpdate();
}

void OscWorkQueue::removeAll (Receiver& receiver)
{
    const juce::ScopedLock sl (lock);

    for (auto& [sender, flow] : flows)
    {
        for (size_t i = 0; i < flow->items.size(); ++i)
            if (flow->items[i].message != nullptr && flow->items[i].receiver == &receiver)
                forget (*flow, i);

        popSpent (*flow);
    }
}

void OscWorkQueue::countDropped (Receiver& receiver, const juce::String& sender)
{
    const auto name = receiver.getReceiverName();
    const juce::ScopedLock sl (lock);
    auto& slot = flows[sender];

    if (slot == nullptr)
        slot = std::make_unique<Flow>();

    slot->droppedBy = name;
    ++slot->numDropped;
    ++numDropped;
}

//==============================================================================
void OscWorkQueue::keepWithinBounds()
{
    while (waitingMs > maxWaitingMs || numWaiting > maxWaitingMessages || waitingBytes > maxWaitingBytes)
    {
        Flow* costliest = nullptr;
        double most = 0.0;

        for (auto& [sender, flow] : flows)
        {
            const auto load = flow->waitingMs / maxWaitingMs + flow->numLive / (double) maxWaitingMessages
                                + (double) flow->bytes / (double) maxWaitingBytes;

            if (flow->numLive > 0 && load > most)
            {
                most = load;
                costliest = flow.get();
            }
        }

        if (costliest == nullptr)
            return;

        auto& items = costliest->items;
        size_t position = items.size();

        // Its values that a later one replaces go first, then its latest messages.
        if (costliest->numWithLaterValue > 0)
        {
            for (position = 0; position < items.size(); ++position)
                if (items[position].message != nullptr && items[position].hasLaterValue)
                    break;
        }
        else
        {
            while (position > 0 && items[position - 1].message == nullptr)
                --position;

            --position;
        }

        drop (*costliest, position);
        popSpent (*costliest);
    }
}

void OscWorkQueue::drop (Flow& flow, size_t position)
{
    flow.droppedBy = flow.items[position].receiver->getReceiverName();
    ++flow.numDropped;
    ++numDropped;
    forget (flow, position);
}

void OscWorkQueue::forget (Flow& flow, size_t position)
{
    auto& item = flow.items[position];
    const auto latest = flow.latestValues.find ({ item.receiver, item.address });
    const auto earlier = item.replaces.has_value() && *item.replaces >= flow.firstNumber ? &flow.items[(size_t) (*item.replaces - flow.firstNumber)]
                                                                                        : nullptr;

    // The value it replaced is the latest again.
    if (earlier != nullptr && earlier->message != nullptr && earlier->hasLaterValue)
    {
        earlier->hasLaterValue = false;
        --flow.numWithLaterValue;
    }

    if (latest != flow.latestValues.end() && latest->second == flow.firstNumber + position)
    {
        if (earlier != nullptr && earlier->message != nullptr)
            latest->second = *item.replaces;
        else
            flow.latestValues.erase (latest);
    }

    if (item.hasLaterValue)
        --flow.numWithLaterValue;

    --flow.numLive;
    flow.bytes -= item.bytes;
    flow.waitingMs -= item.estimatedMs;
    --numWaiting;
    waitingBytes -= item.bytes;
    waitingMs -= item.estimatedMs;

    item.message.reset();
    item.address = {};
    item.addressAsSent = {};
    item.hasLaterValue = false;
    item.replaces.reset();

    // Sums of doubles drift: nothing waiting is nothing.
    if (flow.numLive == 0)
        flow.waitingMs = 0.0;

    if (numWaiting == 0)
        waitingMs = 0.0;
}

void OscWorkQueue::popSpent (Flow& flow)
{
    while (! flow.items.empty() && flow.items.front().message == nullptr)
    {
        flow.items.pop_front();
        ++flow.firstNumber;
    }

    while (! flow.items.empty() && flow.items.back().message == nullptr)
        flow.items.pop_back();
}

void OscWorkQueue::forgetIdleFlows()
{
    if (flows.size() <= maxIdleFlows)
        return;

    for (auto i = flows.begin(); i != flows.end();)
        i = i->second->items.empty() && i->second->servedMs <= virtualMs ? flows.erase (i) : std::next (i);
}

//==============================================================================
void OscWorkQueue::handleAsyncUpdate()
{
    deliver();
}

void OscWorkQueue::timerCallback()
{
    stopTimer();
    deliver();
}

void OscWorkQueue::deliver()
{
    // A handler may end the last receiver, and with it this queue: it goes once this call is over.
    const juce::SharedResourcePointer<OscWorkQueue> keepAlive;

    logDrops();

    {
        const juce::ScopedLock sl (lock);
        forgetIdleFlows();
    }

    const auto sliceStart = juce::Time::getMillisecondCounterHiRes();

    while (budget.mayStart() && juce::Time::getMillisecondCounterHiRes() - sliceStart < sliceMs)
    {
        Taken taken;

        {
            const juce::ScopedLock sl (lock);

            if (! takeNext (taken))
                break;
        }

        // The message thread is held by the clock; a sender's messages cost what they take of it.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto startedWork = ReceiverWorkBudget::getThreadProcessorMs();

        if (! taken.replaced)
            taken.receiver->handleWaitingMessage (*taken.message, taken.addressAsSent);

        const auto costMs = juce::jmax (0.0, ReceiverWorkBudget::getThreadProcessorMs() - startedWork);
        budget.spend (juce::Time::getMillisecondCounterHiRes() - started);

        const juce::ScopedLock sl (lock);
        taken.flow->servedMs += costMs;

        if (! taken.replaced)
        {
            taken.flow->costMs = followCost (taken.flow->costMs < 0.0 ? typicalCostMs : taken.flow->costMs, costMs, 0.2);
            typicalCostMs = followCost (typicalCostMs, costMs, 0.1);
        }
    }

    {
        const juce::ScopedLock sl (lock);

        if (numWaiting == 0)
        {
            deliveryScheduled = false;
            return;
        }
    }

    // The rest waits for the message thread's other work: at the end of its queue, or until the share
    // has built up again.
    const auto waitMs = budget.getMsUntilStart();

    if (waitMs <= 0.0)
        triggerAsyncUpdate();
    else
        startTimer (juce::jmax (1, (int) std::ceil (waitMs)));
}

bool OscWorkQueue::takeNext (Taken& taken)
{
    Flow* next = nullptr;

    for (auto& [sender, flow] : flows)
    {
        if (flow->numLive == 0)
            continue;

        if (next == nullptr || flow->servedMs < next->servedMs
             || (flow->servedMs == next->servedMs && flow->items.front().order < next->items.front().order))
            next = flow.get();
    }

    if (next == nullptr)
        return false;

    virtualMs = juce::jmax (virtualMs, next->servedMs);

    auto& item = next->items.front();
    taken.flow = next;
    taken.receiver = item.receiver;
    taken.replaced = item.hasLaterValue && isReplacedByLaterValue (*next, item);
    taken.addressAsSent = item.addressAsSent;
    taken.message = std::move (item.message);

    if (taken.replaced)
        ++numReplaced;

    forget (*next, 0);
    popSpent (*next);
    return true;
}

bool OscWorkQueue::isReplacedByLaterValue (Flow& flow, const Item& item)
{
    if (! item.receiver->isValue (*item.message))
        return false;

    // Only values may stand between: a command after this value must see it.
    for (size_t i = 1; i < flow.items.size() && i <= maxLookAhead; ++i)
    {
        const auto& later = flow.items[i];

        if (later.message == nullptr)
            continue;

        if (! later.mayBeValue)
            return false;

        if (later.receiver == item.receiver && later.address == item.address)
            return true;

        if (! later.receiver->isValue (*later.message))
            return false;
    }

    return false;
}

void OscWorkQueue::logDrops()
{
    juce::String line;

    {
        const juce::ScopedLock sl (lock);
        const auto now = juce::Time::getMillisecondCounterHiRes();
        const int total = numDropped;

        if (total == numDroppedLogged || (numDroppedLogged > 0 && now - lastLogMs < logIntervalMs))
            return;

        juce::String sender;
        const Flow* most = nullptr;

        for (auto& [name, flow] : flows)
            if (flow->numDropped > 0 && (most == nullptr || flow->numDropped > most->numDropped))
            {
                most = flow.get();
                sender = name;
            }

        line = (most != nullptr ? most->droppedBy : juce::String ("OSC")) + " (from " + sender + "): messages come faster than they "
               "can be handled; " + juce::String (total) + " dropped so far";

        for (auto& [name, flow] : flows)
            flow->numDropped = 0;

        numDroppedLogged = total;
        lastLogMs = now;
    }

    juce::Logger::writeToLog (line);
}
