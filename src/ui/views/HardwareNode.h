#pragma once

#include "ui/views/NodeBase.h"

/**
    The box of a fixed engine node (hardware input and output, listen bus, audio-cue engine, timecode
    reader) or of a MIDI device. The hardware boxes follow their processor's channel count changes.
*/
class HardwareNode  : public NodeBase,
                      public juce::ChangeListener
{
public:
    HardwareNode (int nodeId, AudioEngine::Router&, GraphView&);
    ~HardwareNode() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    juce::ChangeBroadcaster* hardware = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HardwareNode)
};
