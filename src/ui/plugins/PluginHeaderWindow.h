#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PluginContainer;
class PluginHeaderComponent;
class PluginUIWindow;
class PluginWindowManager;

/**
    The narrow borderless window above an open plug-in's editor: it holds the plug-in's header bar and
    owns the plug-in window below it, which follows its moves and its visibility. Clicking or focusing
    it selects the plug-in alone; it is drawn brighter with a blue frame while the plug-in is selected.
    The end-to-end test kit finds it by its property "window-id" = "TEST".

    A view set's item creates it, places it and records where the user drags it. Message thread only.
*/
class PluginHeaderWindow  : public juce::ResizableWindow,
                            private juce::ChangeListener
{
public:
    /** Opens both windows on the desktop, not yet visible, and writes "Open UI" to the debug log. */
    PluginHeaderWindow (std::shared_ptr<PluginContainer> plugin, PluginWindowManager& windowManager);
    ~PluginHeaderWindow() override;

    PluginContainer& getPlugin() const noexcept                 { return *processor; }
    PluginUIWindow* getPluginWindow() const noexcept            { return pluginWindow.get(); }
    PluginHeaderComponent& getHeaderComponent() const noexcept  { return *headerComponent; }

    /** Makes the plug-in the only selected processor. */
    void selectProcessor();

    /** The gap between the header window's top and the plug-in window: the bar's height and the
        window's 1-pixel border above and below it. */
    int getPluginWindowOffset() const;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void focusGained (FocusChangeType) override;
    void resized() override;
    void moved() override;
    void broughtToFront() override;
    void activeWindowStatusChanged() override {}

private:
    /** At the first release of the pointer's buttons anywhere in the program, raises the plug-in window
        when the release is in one of the plug-in's two windows and no button is still down and no menu
        or box is open; it watches that one release only. */
    struct ReleaseWatcher  : public juce::MouseListener
    {
        explicit ReleaseWatcher (PluginHeaderWindow& w) : window (w) {}
        ~ReleaseWatcher() override;

        void start();
        void stop();
        void mouseUp (const juce::MouseEvent&) override;

        PluginHeaderWindow& window;
        bool watching = false;
    };

    void raisePluginWindow();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    std::shared_ptr<PluginContainer> processor;
    PluginWindowManager& windowManager;
    std::unique_ptr<PluginHeaderComponent> headerComponent;
    std::unique_ptr<PluginUIWindow> pluginWindow;
    ReleaseWatcher releaseWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginHeaderWindow)
};
