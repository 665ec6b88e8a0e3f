#pragma once

class VmProcessorBase;

//==============================================================================
/**
    Receives every change of a processor. Views and models register with
    VmProcessorBase::addListener; the processor calls them synchronously on the thread that made the
    change (the message thread), the most recently added first, and `processorChanged` always before the
    more specific callback.
*/
class vmProcessorListener
{
public:
    virtual ~vmProcessorListener() = default;

    /** Any change: state, gain, name, listen or structure. */
    virtual void processorChanged (VmProcessorBase* processor) = 0;

    /** Plug-ins added or moved in a chain (kind 2), a chain read from a file (kind 3) or a hosted
        instance attached (kind 0).
    */
    virtual void processorStructureChanged (VmProcessorBase*, int /*kind*/) {}

    /** The processor's channel counts changed. */
    virtual void processorChannelsChanged (VmProcessorBase*) {}

    virtual void processorNameChanged (VmProcessorBase*) {}

    /** Enable, bypass, audio mute, MIDI mute, isolate or listen changed. */
    virtual void processingStateChanged (VmProcessorBase*) {}

    /** The input or the output gain changed; the callback does not say which. */
    virtual void processorGainChanged (VmProcessorBase*) {}
};
