#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/**
    The base of the side-panel contents that show a model of the program. It keeps the data module,
    paints the panels' dark background and lets the application's key commands work while the panel
    has the keyboard focus.
*/
class PropertiesPanelBase  : public juce::Component
{
public:
    explicit PropertiesPanelBase (DataModule& dataModule);
    ~PropertiesPanelBase() override;

    void paint (juce::Graphics&) override;

    static constexpr juce::uint32 backgroundColour = 0xff3b3b3b;

protected:
    DataModule& dataModule;

private:
    juce::KeyListener* keyMappings = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertiesPanelBase)
};
