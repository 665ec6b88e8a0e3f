/*
 * Keeps a processor chooser and a patch editor in step with one cue. refreshFromCue reads the cue
 * into both; a new choice passes through comboBoxChanged to takeChosenProcessor, while
 * getCurrentSettings copies the router's connections into the cue and then refreshes. Each path
 * fetches the cue anew through routeCue and does nothing to it when that gives null.
 */
#include "ui/cues/AudioRouteEditor.h"

#include "app/DataModule.h"
#include "cues/AudioRouteCue.h"
#include "engine/AudioCore.h"
#include "engine/Router.h"
#include "ui/plugins/AudioPatchComponent.h"

AudioRouteEditor::AudioRouteEditor (Cue* c, DataModule& dm)
    : PluginCueEditorContentBase (c, dm),
      patchEditor (std::make_unique<AudioPatchComponent> (dm))
{
    setUpProcessorChooser (processorBox, processorLabel);
    processorBox.setBounds (5, 19, 267, 24);
    processorBox.addListener (this);
    processorLabel.setBounds (2, 2, 150, 15);
    patchEditor->setBounds (3, 49, 274, 128);

    addAndMakeVisible (processorBox);
    addAndMakeVisible (processorLabel);
    addAndMakeVisible (*patchEditor);

    setTestIdsFromNames (*this);
    setSize (600, 400);
    refreshFromCue();
}

AudioRouteEditor::~AudioRouteEditor() = default;

void AudioRouteEditor::refreshFromCue()
{

    if (routeCue() == nullptr)
        return;

    // Only the nodes of the router can be routed: no plug-ins inside chains.
    fillProcessorChooser (processorBox, *routeCue(), false);

    auto processor = findProcessor ((int) routeCue()->getPluginId());
    patchEditor->setProcessor (processor.get(), &routeCue()->getAudioPatch());
}

// With nothing chosen (selected id 0) the stored patch stays as it is and only the refresh runs.
void AudioRouteEditor::getCurrentSettings()
{
    // The stored patch becomes the chosen processor's present connections alone.
    if (routeCue() != nullptr && processorBox.getSelectedId() != 0)
    {
        routeCue()->getAudioPatch().clear();
        dataModule.getAudioCore().getRouter().getAudioPatchForProcessor (processorBox.getSelectedId(),
                                                                          routeCue()->getAudioPatch());
    }

    refreshFromCue();
}

void AudioRouteEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &processorBox || routeCue() == nullptr)
        return;

    takeChosenProcessor (*routeCue(), processorBox);
}

AudioRouteCue* AudioRouteEditor::routeCue() const
{
    // A cast from null is null, so a deleted cue and one of another type look the same to callers,
    // and one check covers both.
    return dynamic_cast<AudioRouteCue*> (cue.get());
}
