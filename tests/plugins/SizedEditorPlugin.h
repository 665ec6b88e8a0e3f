#pragma once

#include "TestPlugin.h"

/**
    A stereo pass-through whose editor takes its size from the plug-in's state: the parameters
    "editorWidth" (100 to 1600, default 500) and "editorHeight" (50 to 1200, default 320). The editor
    paints a known pattern, so that a test can tell where a host shows it and how large.
*/
class SizedEditorPlugin  : public TestPlugin
{
public:
    SizedEditorPlugin();

    juce::AudioProcessorEditor* createEditor() override;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    void prepareToPlay (double, int) override   {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    int getEditorWidth() const noexcept         { return editorWidth->get(); }
    int getEditorHeight() const noexcept        { return editorHeight->get(); }

private:
    juce::AudioParameterInt* editorWidth;
    juce::AudioParameterInt* editorHeight;
};
