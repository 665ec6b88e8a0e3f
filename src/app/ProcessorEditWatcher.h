#pragma once

#include "processors/AudioThreadWake.h"
#include "processors/VmProcessorBase.h"

#include <functional>

/**
    Follows the user's edits of the processors it is given: their state, gains, names, channels and
    structure through the processor listeners, and a hosted plug-in's parameters and saved state
    through the plug-in's own listener. Every edit calls back on the message thread.

    A plug-in may report a parameter from its audio thread, where nothing may lock or allocate: that
    report only sets a flag and, the first time, wakes the message thread (AudioThreadWake), which
    hands the edit on at once. While reports keep coming a timer hands them on at its pace; once one
    of its ticks finds none the timer stops and the next report wakes the watcher again.
    Owned by the project manager; watch and unwatch on the message thread.
*/
class ProcessorEditWatcher  : private vmProcessorListener,
                              private juce::AudioProcessorListener,
                              private juce::Timer
{
public:
    explicit ProcessorEditWatcher (std::function<void()> onEdit);
    ~ProcessorEditWatcher() override;

    /** Starts following the processor (held once). */
    void watch (VmProcessorBase&);

    /** Stops following it; the processor and its plug-in must still exist. */
    void unwatch (VmProcessorBase&);

    /** Forgets the plug-in reports not handed on yet: those of a load or reset, which are no edits. */
    void discardPendingEdits() noexcept                     { editedOffMessageThread = false; }

    /** True while reports from other threads keep the pacing timer running; for tests. */
    bool isPacing() const noexcept                          { return isTimerRunning(); }

private:
    void processorChanged (VmProcessorBase*) override                       { onEdit(); }
    void processorStructureChanged (VmProcessorBase*, int) override         { onEdit(); }
    void processorChannelsChanged (VmProcessorBase*) override               { onEdit(); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void timerCallback() override;
    void handOnWokenEdit();
    bool handOnPendingEdit();

    void detach (VmProcessorBase&);
    void reportFromAnyThread();
    static juce::AudioProcessor* findHostedInstance (VmProcessorBase&);

    std::function<void()> onEdit;
    juce::Array<juce::WeakReference<VmProcessorBase>> watched;
    std::atomic<bool> editedOffMessageThread { false };
    std::atomic<bool> wakeArmed { true };
    std::unique_ptr<AudioThreadWake> wake;    // made once the first plug-in is watched

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorEditWatcher)
};
