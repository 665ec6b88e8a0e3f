/*
 * Keeps a missing plug-in's identity and state in memory and draws the page that tells the user
 * about it. State bytes go in through setStateInformation and come out through getStateInformation
 * without being interpreted. The type id and name passed to setSavedType take precedence over
 * those of the description.
 */
#include "processors/DummyPlugin.h"

namespace
{
    constexpr int editorWidth = 400;
    constexpr int editorHeight = 300;
    constexpr int textMargin = 20;
    constexpr float titleFontHeight = 30.0f;
    constexpr float textFontHeight = 15.0f;

    const juce::String titleText ("Plugin is missing!");

    const juce::String helpMessage ("Please ensure that the plugin is installed, activated, and visible in the "
                                    "Plugin Manager window. \nIf you have updated the plugin, you may need to "
                                    "replace the old instance with a new one. \nTo replace the plugin, navigate "
                                    "to the menu Plugins > Missing Plugins and select the new plugin type");
}

DummyPlugin::DummyPlugin (const juce::PluginDescription& missingPlugin)
    : description (missingPlugin)
{
}

DummyPlugin::~DummyPlugin() = default;

const juce::String DummyPlugin::getName() const
{
    // A descriptive name of "Reverb" and the format "VST3" give "Reverb (VST3)".
    return description.descriptiveName + " (" + description.pluginFormatName + ")";
}

juce::AudioProcessorEditor* DummyPlugin::createEditor()
{
    return new DummyPluginUi (*this);
}

void DummyPlugin::getStateInformation (juce::MemoryBlock& destData)
{
    destData = stateData;
}

void DummyPlugin::setStateInformation (const void* data, int sizeInBytes)
{
    // The bytes are copied, so the caller may free its buffer afterwards. A size of zero or less
    // empties the block, and getStateInformation then returns no data.
    if (sizeInBytes > 0)
        stateData.replaceAll (data, (size_t) sizeInBytes);
    else
        stateData.reset();
}

void DummyPlugin::fillInPluginDescription (juce::PluginDescription& d) const
{
    d = description;
}

void DummyPlugin::setSavedType (const juce::String& savedTypeId, const juce::String& savedTypeName)
{
    typeId = savedTypeId;
    typeName = savedTypeName;
}

juce::String DummyPlugin::getTypeId() const
{
    // The id and the name fall back separately, so a saved id can be paired with the description's
    // name.
    return typeId.isNotEmpty() ? typeId : description.createIdentifierString();
}

juce::String DummyPlugin::getTypeName() const
{
    return typeName.isNotEmpty() ? typeName : description.descriptiveName;
}

//==============================================================================
DummyPlugin::DummyPluginUi::DummyPluginUi (DummyPlugin& owner)
    : juce::AudioProcessorEditor (owner),
      descriptionLine ("The plugin " + owner.getName()
                       + " could not be loaded, \nand this placeholder has been added in it's place"),
      helpText (helpMessage)
{
    // An opaque component must paint its whole area, which the fillAll in paint does.
    setOpaque (true);
    setSize (editorWidth, editorHeight);
}

DummyPlugin::DummyPluginUi::~DummyPluginUi()
{
    // Makes the processor forget its active editor before this object is gone.
    processor.editorBeingDeleted (this);
}

void DummyPlugin::DummyPluginUi::paint (juce::Graphics& g)
{
    // At 400 x 300, third is 100, each box is 360 wide and 80 high, and the boxes start at y = 0,
    // 50 and 130.
    const auto third = getHeight() / 3;
    const auto boxWidth = juce::jmax (getWidth() - 2 * textMargin, 0);
    const auto boxHeight = third - textMargin;

    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);

    auto drawText = [&] (const juce::String& text, float fontHeight, int y)
    {
        g.setFont (fontHeight);
        g.drawFittedText (text, textMargin, y, boxWidth, boxHeight, juce::Justification::centred, 0, 0.0f);
    };

    drawText (titleText, titleFontHeight, 0);
    drawText (descriptionLine, textFontHeight, third - 50);
    drawText (helpText, textFontHeight, 2 * (third - 20) - 30);
}
