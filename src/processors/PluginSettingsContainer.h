#pragma once

#include "processors/PluginSnapshot.h"
#include "processors/processorSettingsContainer.h"

/**
    The settings of a hosted plug-in: the processor settings plus the plug-in's state, its snapshot
    list and its window mode. Plug-ins are saved in projects and restored from them through it.
    Message thread only.
*/
class PluginSettingsContainer  : public processorSettingsContainer
{
public:
    PluginSettingsContainer();
    ~PluginSettingsContainer() override;

    /** The processor settings node, then a sibling "Plugin" node with the plug-in part. */
    void writeToValueTree (juce::ValueTree& parent) const override;

    /** Also restores the plug-in part when the processor is a plug-in container. */
    void restoreToProcessor (VmProcessorBase& processor, bool restoreIdentity) override;

    /** The processor must be a plug-in container. */
    void captureFromProcessor (VmProcessorBase& processor) override;

    /** A global snapshot's recall: the plug-in's state unless the filter sets "pluginSettings" (its
        chunk unless it sets "pluginProgramChunk"), then the processor settings the filter lets through,
        isolate excepted. The processor must be a plug-in container unless the plug-in state is left out.
    */
    virtual void applyWithFilter (VmProcessorBase& processor, const SnapshotFilter& filter);

    /** The processor settings node, then the "Plugin" node when the parent has one. */
    virtual void readPluginFromValueTree (const juce::ValueTree& parent);

    PluginSnapshot pluginSnapshot;
    juce::ValueTree snapshotListTree;
    bool useMinimalView = false;

    /** False leaves the plug-in's own state alone in restoreToProcessor: a stored state suits only the
        plug-in it was taken from. */
    bool restorePluginState = true;
};
