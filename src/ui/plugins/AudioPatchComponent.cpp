/*
 * Stacks two channel lists, each under a coloured title band, and derives the component's height
 * from them. setProcessor passes the processor and the stored patch to both lists first, because
 * the layout in resized reads the heights the lists then report. Only after that layout is the
 * bottom of the output list valid as the basis for the new height.
 */
#include "ui/plugins/AudioPatchComponent.h"
#include "processors/VmProcessorBase.h"
#include "ui/look/ThemeColours.h"

AudioPatchComponent::AudioPatchComponent (DataModule& dataModule)
    : inputsPatch (true, dataModule),
      outputsPatch (false, dataModule)
{
    inputsBand.titleLabel.setText ("Inputs", juce::dontSendNotification);
    inputsBand.bandColour = themeInputBlue;
    outputsBand.titleLabel.setText ("Outputs", juce::dontSendNotification);
    outputsBand.bandColour = themeOutputOrange;

    inputsPatch.setName ("inputPatchComponent");
    outputsPatch.setName ("outputPatchComponent");

    for (auto* child : std::initializer_list<juce::Component*> { &inputsBand, &inputsPatch, &outputsBand, &outputsPatch })
    {
        // The bands are given no name, so just the two lists receive a test id.
        if (child->getName().isNotEmpty())
            child->getProperties().set ("test-id", child->getName());

        addAndMakeVisible (child);
    }

    setSize (600, 110);
}

AudioPatchComponent::~AudioPatchComponent() = default;

void AudioPatchComponent::setProcessor (VmProcessorBase* processor, PatchContainer* storedPatch)
{
    inputsPatch.setProcessor (processor, storedPatch);
    outputsPatch.setProcessor (processor, storedPatch);

    // Without a processor the children are hidden and the current height is kept.
    if (processor == nullptr)
    {
        for (auto* child : getChildren())
            child->setVisible (false);

        return;
    }

    const auto showInputs = processor->hasRoutableAudioInput();
    const auto showOutputs = processor->hasRoutableAudioOutput();
    inputsBand.setVisible (showInputs);
    inputsPatch.setVisible (showInputs);
    outputsBand.setVisible (showOutputs);
    outputsPatch.setVisible (showOutputs);

    // Called directly because getBottom below needs fresh bounds, and setSize lays out again only
    // when the height differs.
    resized();

    // Also with the outputs hidden, the component ends 10 pixels below their list.
    const auto height = outputsPatch.getBottom() + 10;

    if (height != getHeight())
        setSize (getWidth(), height);
}

void AudioPatchComponent::resized()
{
    const auto width = getWidth();

    inputsBand.setBounds (0, 0, width, 16);
    // With an input list 40 pixels high, the list spans 19 to 59, the outputs band 64 to 80, and
    // the output list starts at 85.
    inputsPatch.setBounds (5, inputsBand.getBottom() + 3, width - 10, inputsPatch.getLayoutHeight());
    outputsBand.setBounds (0, inputsPatch.getBottom() + 5, width, 16);
    outputsPatch.setBounds (5, outputsBand.getBottom() + 5, width - 10, outputsPatch.getLayoutHeight());
}
