#include "controllers/VmControllable.h"

#include "app/ControllerMapIDs.h"
#include "controllers/ControlAssignment.h"
#include "controllers/ControllerManager.h"
#include "controllers/FeedbackCollector.h"
#include "engine/MessageThreadCheck.h"

namespace
{
    // The node type of the parameter trees that the controller-map editors read.
    const juce::Identifier controllerMapNodeType ("ControllerMapNode");
}

VmControllable::VmControllable (juce::WeakReference<ControllerManager> manager)
    : controllerManager (std::move (manager))
{
    discardPendingFeedback();
    FeedbackCollector::add (*this);
}

VmControllable::~VmControllable()
{
    FeedbackCollector::remove (*this);
    beingDeleted = true;
    feedbackDrain.cancelPendingUpdate();
    discardPendingFeedback();
    removeAssignmentsFromMaps();
    masterReference.clear();
}

void VmControllable::removeAssignmentsFromMaps()
{
    auto* manager = controllerManager.get();

    // A replacement that kept this id keeps the assignments; they reach this object only weakly.
    if (manager == nullptr || controllableId.isEmpty() || manager->findControllable (controllableId) != nullptr)
        return;

    for (auto* map : manager->getMaps())
        map->removeAssignmentsForControllable (controllableId);
}

VmControllable* VmControllable::findControllable (const juce::String& id)
{
    return getControllableId() == id ? this : nullptr;
}

ControllerManager* VmControllable::getControllerManager() const noexcept
{
    return controllerManager.get();
}

//==============================================================================
void VmControllable::sendUpdateToControlls (int parameterId, float value, VmControl* source)
{
    if (beingDeleted.load())
        return;

    if (pushFeedback ({ value, parameterId, source }))
        drainSoon();
}

void VmControllable::sendUpdateToControlls (int parameterId, bool state, VmControl*)
{
    if (beingDeleted.load() || ! hasAssignments())
        return;

    if (pushFeedback ({ state ? 1.0f : 0.0f, parameterId, nullptr }))
        drainSoon();
}

void VmControllable::drainSoon() noexcept
{
    // Posting a message takes the message queue's lock and writes to a pipe, which the audio thread
    // must not: only the message thread posts; other threads have the feedback collector post.
    if (MessageThreadCheck::isMessageThread())
        feedbackDrain.triggerAsyncUpdate();
    else
        FeedbackCollector::reportQueued();
}

void VmControllable::reportChangeFromAnyThread() noexcept
{
    if (! changeReported.exchange (true))
        FeedbackCollector::reportQueued();
}

bool VmControllable::handleReportedChange()
{
    if (! changeReported.exchange (false))
        return false;

    reportedChangeArrived();
    return true;
}

bool VmControllable::handleQueuedUpdate()
{
    FeedbackEntry entry;

    // A report already on its way when the mark was set may still land in the queue.
    if (beingDeleted.load() || ! popFeedback (entry))
        return false;

    handOn (entry);
    return true;
}

void VmControllable::handOn (const FeedbackEntry& entry)
{
    const auto text = getParameterText (entry.parameterId, entry.value);

    // Served from the last connected to the first, each once. Serving one may disconnect or delete
    // others: those are skipped from then on.
    const auto connected = assignments;

    for (int i = connected.size(); --i >= 0;)
        if (auto* assignment = connected.getReference (i).get(); assignment != nullptr && isConnected (assignment))
            assignment->sendFeedback (entry.parameterId, entry.source, text, entry.value);

    if (auto* manager = controllerManager.get())
    {
        manager->parameterTouched (this, entry.parameterId, entry.value);
        manager->offerQuickAssignParameter (*this, entry.parameterId);
    }
}

void VmControllable::FeedbackDrain::handleAsyncUpdate()
{
    while (owner.handleQueuedUpdate())
    {
    }
}

int VmControllable::getNumPendingUpdates() const noexcept
{
    return (int) (feedbackWritePosition.load() - feedbackReadPosition.load());
}

void VmControllable::markBeingDeleted() noexcept
{
    beingDeleted = true;
    discardPendingFeedback();
}

//==============================================================================
// The queue: several threads may report at once, the message thread alone drains. A writer claims a
// position, fills its slot and then publishes it through the slot's sequence number; the reader takes a
// slot only once it is published. A report that finds 1023 entries pending is dropped, so no pending
// entry is ever overwritten.

bool VmControllable::pushFeedback (const FeedbackEntry& entry) noexcept
{
    auto position = feedbackWritePosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& slot = feedbackQueue[position % feedbackQueueSize];
        const auto sequence = slot.sequence.load (std::memory_order_acquire);
        const auto lag = (juce::int32) (sequence - position);

        if (lag < 0 || position - feedbackReadPosition.load() >= feedbackQueueSize - 1)
            return false;

        if (lag > 0)
        {
            position = feedbackWritePosition.load (std::memory_order_relaxed);
            continue;
        }

        if (feedbackWritePosition.compare_exchange_weak (position, position + 1))
        {
            slot.entry = entry;
            slot.sequence.store (position + 1, std::memory_order_release);
            return true;
        }
    }
}

bool VmControllable::popFeedback (FeedbackEntry& entry) noexcept
{
    const auto position = feedbackReadPosition.load (std::memory_order_relaxed);
    auto& slot = feedbackQueue[position % feedbackQueueSize];

    if (slot.sequence.load (std::memory_order_acquire) != position + 1)
        return false;

    entry = slot.entry;
    slot.sequence.store (position + feedbackQueueSize, std::memory_order_release);
    feedbackReadPosition.store (position + 1);
    return true;
}

void VmControllable::discardPendingFeedback() noexcept
{
    for (juce::uint32 i = 0; i < feedbackQueueSize; ++i)
        feedbackQueue[i].sequence.store (i, std::memory_order_relaxed);

    feedbackReadPosition = 0;
    feedbackWritePosition = 0;
}

//==============================================================================
void VmControllable::addAssignment (ControlAssignment* assignment)
{
    jassert (assignment != nullptr);

    if (! isConnected (assignment))
        assignments.add (assignment);
}

bool VmControllable::isConnected (ControlAssignment* assignment) const
{
    for (const auto& listed : assignments)
        if (listed.get() == assignment)
            return true;

    return false;
}

void VmControllable::removeAssignment (ControlAssignment* assignment)
{
    assignments.removeIf ([assignment] (const juce::WeakReference<ControlAssignment>& listed)
                          {
                              return listed.get() == assignment || listed.get() == nullptr;
                          });
}

juce::ValueTree VmControllable::createControllerMapNode (VmControllable& controllable, int parameterId,
                                                         const juce::String& name)
{
    juce::ValueTree node (controllerMapNodeType);
    node.setProperty (ControllerMapIDs::ctrlControllableId, controllable.getControllableId(), nullptr);
    node.setProperty (ControllerMapIDs::ctrlParameterId, parameterId, nullptr);
    node.setProperty (ControllerMapIDs::ctrlParameterName, name, nullptr);
    return node;
}
