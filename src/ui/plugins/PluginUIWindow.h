#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PluginContainer;

/**
    The desktop window that shows a hosted plug-in's own editor, titled with the plug-in's name and
    "UI". It owns the editor (the plug-in's active one, created when there was none) and keeps the
    plug-in alive while it exists; a plug-in without an editor gets an empty 400 x 300 window.

    It floats above the program's other windows and, unless "PluginWindowsOnTop" is set, hides while
    another program is in front. Its own title bar moves it; its close button calls onCloseRequest,
    through which the view set hides the plug-in. Created and owned by a view set's item. Message
    thread only.
*/
class PluginUIWindow  : public juce::ResizableWindow
{
public:
    /** Opens the window on the desktop, not yet visible, and writes "Open UI" to the debug log. */
    explicit PluginUIWindow (std::shared_ptr<PluginContainer> plugin);
    ~PluginUIWindow() override;

    PluginContainer& getPlugin() const noexcept     { return *plugin; }

    /** Called asynchronously when the user closes the window from its title bar. */
    std::function<void()> onCloseRequest;

    void userTriedToCloseWindow() override;

private:
    std::shared_ptr<PluginContainer> plugin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginUIWindow)
};
