#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PluginContainer;
class PluginHeaderWindow;

/**
    The borderless desktop window right below a plug-in's header window that shows the plug-in's own
    editor, titled with the plug-in's name and "UI". It owns the editor (the plug-in's active one,
    created when there was none) and takes its size; a plug-in without an editor gets an empty
    400 x 300 window.

    It floats above the program's other windows from the start and, unless "PluginWindowsOnTop" is
    set, hides while another program is in front. The header window owns it, moves it and shows or
    hides it with itself. Message thread only.
*/
class PluginUIWindow  : public juce::ResizableWindow
{
public:
    /** Opens the window on the desktop, not yet visible. */
    PluginUIWindow (PluginHeaderWindow* headerWindow, PluginContainer& plugin);
    ~PluginUIWindow() override;

    /** The header window above it; null once that is being deleted. */
    PluginHeaderWindow* headerWindow = nullptr;

    /** Some embedded native editors (LV2 UIs in particular) draw nothing until their window was
        resized once after it appeared: a one-pixel resize and back. */
    void nudgeEditorSize();

    void focusGained (FocusChangeType) override;

    /** None: the window is exactly the editor's size. */
    juce::BorderSize<int> getBorderThickness() override     { return {}; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginUIWindow)
};
