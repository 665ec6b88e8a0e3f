#pragma once

#include "processors/ProcessorAddRemoveListener.h"
#include "ui/library/PluginThumbnailGenerator.h"

class DataModule;
class PluginWindowManager;

/**
    Connects the thumbnail generator to the plug-in windows: half a second after the user created a
    plug-in, when "CreatePluginThumnails" is on, it asks for a picture of the plug-in's editor window
    in the current view set; "Update thumbnail image" asks for one with force.

    The window of a new plug-in is opened by the window manager about when this asks, so it looks
    again every 100 ms for up to three seconds until the window exists. Built by the main component,
    registered with the processor manager, kept as long as the window manager. Message thread only.
*/
class PluginWindowThumbnails  : public ProcessorAddRemoveListener,
                                private juce::Timer
{
public:
    PluginWindowThumbnails (DataModule&, PluginWindowManager&);
    ~PluginWindowThumbnails() override;

    static constexpr int windowDelayMs = 500;
    static constexpr int retryIntervalMs = 100;
    static constexpr int maxWaitMs = 3000;

    void processorAdded (std::shared_ptr<VmProcessorBase>) override {}
    void pluginCreatedByUser (juce::uint32 uid) override;

    /** Captures the plug-in's window again and replaces its picture when the capture succeeds. */
    void updateThumbnail (juce::uint32 uid);

    PluginThumbnailGenerator& getGenerator() noexcept   { return generator; }

private:
    void timerCallback() override;

    /** Asks the generator for the plug-in's window; false when the plug-in has no window yet. */
    bool request (juce::uint32 uid, bool force);

    DataModule& dataModule;
    PluginWindowManager& windowManager;
    PluginThumbnailGenerator generator;
    juce::uint32 pendingUid = 0;
    int waitedMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindowThumbnails)
};
