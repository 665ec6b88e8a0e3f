#pragma once

#include "ui/cues/PluginCueEditorContentBase.h"

class AudioPatchComponent;
class AudioRouteCue;

/**
    The "Change Routing" page of an audio route cue: the processor (chains and free plug-ins, the nodes
    of the router) and the routing editor over the patch the cue stores. Choosing a processor replaces
    the stored patch by the processor's present audio connections; edits then change the cue's patch,
    never the live router.
*/
class AudioRouteEditor  : public PluginCueEditorContentBase,
                          public juce::ComboBox::Listener
{
public:
    AudioRouteEditor (Cue* cue, DataModule&);
    ~AudioRouteEditor() override;

    void paint (juce::Graphics&) override                    {}

    void refreshFromCue() override;
    void getCurrentSettings() override;
    void comboBoxChanged (juce::ComboBox*) override;

private:
    /** The cue as its type, read anew at each use: null once the cue is gone. */
    AudioRouteCue* routeCue() const;

    juce::ComboBox processorBox;
    juce::Label processorLabel;
    std::unique_ptr<AudioPatchComponent> patchEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRouteEditor)
};
