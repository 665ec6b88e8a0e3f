#pragma once

#include "ui/shell/EditorCloser.h"
#include "ui/shell/LiquidButtonBar.h"

class VmController;

/**
    The map presets of a controller, for the controllable its preset list was last pointed at: presets of
    that controllable's type in white, the others dark grey; a double-click applies one. Holds the
    controller weakly: a controller deleted while the list is open leaves it empty, and its call-out,
    which would hold every other window, closes.
    Message thread only.
*/
class ControllerMapPresetListBox  : public juce::Component,
                                    public juce::ListBoxModel
{
public:
    explicit ControllerMapPresetListBox (VmController&);
    ~ControllerMapPresetListBox() override;

    juce::ListBox& getList() noexcept               { return listBox; }

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

private:
    juce::WeakReference<VmController> controller;
    juce::Label headLabel { "headLabel", "Map Presets:" };
    juce::ListBox listBox { "listBox", this };
    LiquidButtonBar buttonBar;
    EditorCloser closer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerMapPresetListBox)
};
