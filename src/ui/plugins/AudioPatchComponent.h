#pragma once

#include "ui/plugins/IOBandSeperator.h"
#include "ui/plugins/PluginPatchComponent.h"

/**
    The audio routing editor of one processor: an "Inputs" band over the list of its input channels and
    an "Outputs" band over the list of its output channels, each row saying what the channel is
    connected to and offering other sources or destinations on a click.

    Edits go to the live router, or to a stored patch that the owner hands in (a routing cue's patch, the
    timecode reader's stored input). Any processor can be shown, a node of the router such as the
    timecode reader included. Each setProcessor call rebuilds the rows and changes the component's
    height; the owner lays out around it. Message thread only.
*/
class AudioPatchComponent  : public juce::Component
{
public:
    explicit AudioPatchComponent (DataModule&);
    ~AudioPatchComponent() override;

    /** Shows the processor's routing (null: nothing) and directs edits to the stored patch (null: the
        live router). The sides the processor cannot route are hidden. */
    void setProcessor (VmProcessorBase* processor, PatchContainer* storedPatch);

    void resized() override;

    IOBandSeperator& getInputsBand() noexcept               { return inputsBand; }
    IOBandSeperator& getOutputsBand() noexcept              { return outputsBand; }
    PluginPatchComponent& getInputsPatch() noexcept         { return inputsPatch; }
    PluginPatchComponent& getOutputsPatch() noexcept        { return outputsPatch; }

private:
    IOBandSeperator inputsBand;
    PluginPatchComponent inputsPatch;
    IOBandSeperator outputsBand;
    PluginPatchComponent outputsPatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPatchComponent)
};
