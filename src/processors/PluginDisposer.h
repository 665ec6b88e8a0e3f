#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/**
    Deletes hosted plug-ins from a later round of the message thread's event loop.

    The event loop gathers the callbacks of a round's ready file descriptors before it calls them, and
    calls each even when an earlier one of the round unregistered it. The framework's VST3 host lends
    a plug-in's editor a run loop whose descriptor callbacks point at it and which lives as long as the
    last VST3 plug-in: a plug-in deleted in the round in which its editor went can take the run loop
    with it while a callback of that round still points at it. A plug-in handed over here waits on a
    descriptor of its own, registered after the present round was gathered, so it is deleted in a
    round that began after its editor's descriptors were gone.

    What still waits when the disposer goes is deleted then, oldest first, so a process without an
    event loop (or one whose loop has stopped) ends with every plug-in deleted before its module goes.

    Message thread only.
*/
class PluginDisposer
{
public:
    PluginDisposer() = default;
    ~PluginDisposer();

    /** Takes the instance and deletes it from a later round of the event loop, or at once when no
        descriptor can be had for it. */
    void dispose (std::unique_ptr<juce::AudioPluginInstance> instance);

    int getNumWaiting() const noexcept                  { return (int) waiting.size(); }

private:
    struct Waiting
    {
        juce::uint64 id;
        int fd;
        std::unique_ptr<juce::AudioPluginInstance> instance;
    };

    void deleteWaiting (juce::uint64 id);
    static void release (Waiting&);

    std::vector<Waiting> waiting;
    juce::uint64 nextId = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginDisposer)
    JUCE_DECLARE_NON_COPYABLE (PluginDisposer)
};
