#pragma once

#include "ui/look/IconButton.h"

class ControllerMapTree;

/**
    The map tools on a processor's row of the controller map tree (and on the commands row): "Only If
    Selected" for the processor's links in the active map, save and load of map presets of the current
    control's controller, and "Apply to all" processors of the same kind. Presses on its own area go
    through to the row below; it paints nothing. Reads the active map at each press.
    Message thread only.
*/
class ControllerMapParentItem  : public juce::Component,
                                 public juce::Button::Listener
{
public:
    ControllerMapParentItem (ControllerMapTree&, const juce::ValueTree& node);
    ~ControllerMapParentItem() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;

    IconButton selectedModeButton { "SelectedModeButton", "Only use this map if the plugin/chain is selected" },
               saveButton { "SaveButton", "Save Map Preset. For later use with same plugin-type.\nThe presets are stored along with the controller" },
               loadButton { "LoadButton", "Apply Map Preset" },
               applyToAllButton { "ApplyToAllButton", "Copy this mapping to all plugins of the same type" };

private:
    void toggleSelectMode();
    void savePreset();
    void showPresets();
    void showSelectMode();

    ControllerMapTree& tree;
    juce::String controllableId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerMapParentItem)
};
