#include "app/ProcessorEditWatcher.h"
#include "engine/MessageThreadCheck.h"
#include "processors/PluginContainerBase.h"

namespace
{
    // How often reports from the audio thread that keep coming are handed on.
    constexpr int pendingEditPollMs = 200;
}

ProcessorEditWatcher::ProcessorEditWatcher (std::function<void()> onEditCallback)
    : onEdit (std::move (onEditCallback))
{
    jassert (onEdit != nullptr);
}

ProcessorEditWatcher::~ProcessorEditWatcher()
{
    stopTimer();

    // Normally every processor has gone first; one that has not must not keep calling a dead watcher.
    for (auto& processor : watched)
        if (auto* p = processor.get())
            detach (*p);
}

juce::AudioProcessor* ProcessorEditWatcher::findHostedInstance (VmProcessorBase& processor)
{
    auto* container = dynamic_cast<PluginContainerBase*> (&processor);
    return container != nullptr ? container->getHostedInstance() : nullptr;
}

void ProcessorEditWatcher::watch (VmProcessorBase& processor)
{
    JUCE_ASSERT_MESSAGE_THREAD

    processor.addListener (this);

    if (auto* instance = findHostedInstance (processor))
    {
        // Made before the plug-in can report to it.
        if (wake == nullptr)
            wake = std::make_unique<AudioThreadWake> ("Edit watcher", [this] { handOnWokenEdit(); });

        instance->addListener (this);
    }

    watched.removeAllInstancesOf (nullptr);
    watched.addIfNotAlreadyThere (&processor);
}

void ProcessorEditWatcher::unwatch (VmProcessorBase& processor)
{
    JUCE_ASSERT_MESSAGE_THREAD

    detach (processor);
    watched.removeAllInstancesOf (&processor);
    watched.removeAllInstancesOf (nullptr);
}

void ProcessorEditWatcher::detach (VmProcessorBase& processor)
{
    processor.removeListener (this);

    if (auto* instance = findHostedInstance (processor))
        instance->removeListener (this);
}

// Any thread, the audio thread included: takes no lock, allocates nothing and never waits.
void ProcessorEditWatcher::reportFromAnyThread()
{
    if (MessageThreadCheck::isMessageThread())
    {
        onEdit();
        return;
    }

    editedOffMessageThread = true;

    // A report reaches here only from a plug-in watched, so the wake exists.
    if (wakeArmed.load (std::memory_order_relaxed) && wakeArmed.exchange (false))
        wake->signal();
}

void ProcessorEditWatcher::audioProcessorParameterChanged (juce::AudioProcessor*, int, float)
{
    reportFromAnyThread();
}

void ProcessorEditWatcher::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // Latency, program lists and parameter names are no edits; state the plug-in wants saved is.
    if (details.nonParameterStateChanged)
        reportFromAnyThread();
}

bool ProcessorEditWatcher::handOnPendingEdit()
{
    if (! editedOffMessageThread.exchange (false))
        return false;

    onEdit();
    return true;
}

void ProcessorEditWatcher::handOnWokenEdit()
{
    // The report may have been discarded since it woke us; the timer paces the ones that follow.
    handOnPendingEdit();
    startTimer (pendingEditPollMs);
}

void ProcessorEditWatcher::timerCallback()
{
    if (handOnPendingEdit())
        return;

    stopTimer();
    wakeArmed = true;

    // A report between the look above and the arm did not wake us: it is taken here, unless a
    // later one has taken the arm and woken us already.
    if (editedOffMessageThread.load() && wakeArmed.exchange (false))
        handOnWokenEdit();
}
