#include "app/ProcessorEditWatcher.h"
#include "processors/PluginContainerBase.h"

namespace
{
    // How soon a parameter change made on the audio thread counts as an edit.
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
        instance->addListener (this);

    watched.removeAllInstancesOf (nullptr);
    watched.addIfNotAlreadyThere (&processor);
    updateTimer();
}

void ProcessorEditWatcher::unwatch (VmProcessorBase& processor)
{
    JUCE_ASSERT_MESSAGE_THREAD

    detach (processor);
    watched.removeAllInstancesOf (&processor);
    watched.removeAllInstancesOf (nullptr);
    updateTimer();
}

void ProcessorEditWatcher::detach (VmProcessorBase& processor)
{
    processor.removeListener (this);

    if (auto* instance = findHostedInstance (processor))
        instance->removeListener (this);
}

void ProcessorEditWatcher::updateTimer()
{
    const auto watchesPlugins = std::any_of (watched.begin(), watched.end(), [] (const auto& p)
    {
        return p != nullptr && findHostedInstance (*p.get()) != nullptr;
    });

    if (! watchesPlugins)
        stopTimer();
    else if (! isTimerRunning())
        startTimer (pendingEditPollMs);
}

// Any thread, the audio thread included: takes no lock, allocates nothing and never waits.
void ProcessorEditWatcher::reportFromAnyThread()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        onEdit();
    else
        editedOffMessageThread = true;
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

void ProcessorEditWatcher::timerCallback()
{
    if (editedOffMessageThread.exchange (false))
        onEdit();
}
