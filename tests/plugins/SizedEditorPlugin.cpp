/*
 * Keeps the editor's size in two integer parameters, so that it is saved and restored with the
 * rest of the state that TestPlugin writes. The audio is left untouched.
 */
#include "SizedEditorPlugin.h"
#include "TestPatternEditor.h"

SizedEditorPlugin::SizedEditorPlugin()
    : TestPlugin (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                   .withOutput ("Output", juce::AudioChannelSet::stereo()))
{
    editorWidth = new juce::AudioParameterInt (juce::ParameterID { "editorWidth", 1 }, "Editor Width", 100, 1600, 500);
    editorHeight = new juce::AudioParameterInt (juce::ParameterID { "editorHeight", 1 }, "Editor Height", 50, 1200, 320);
    addParameter (editorWidth);
    addParameter (editorHeight);
}

juce::AudioProcessorEditor* SizedEditorPlugin::createEditor()
{
    // The size is read only here: a parameter changed while an editor is open shows in the next
    // one created.
    return new TestPatternEditor (*this, getEditorWidth(), getEditorHeight());
}

bool SizedEditorPlugin::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return layout.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SizedEditorPlugin();
}
