#include "ui/plugins/PluginHeaderWindow.h"
#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"
#include "processors/PluginContainer.h"
#include "ui/look/ThemeColours.h"
#include "ui/look/ToolWindowHider.h"
#include "ui/look/WindowManagerHints.h"
#include "ui/plugins/PluginHeaderComponent.h"
#include "ui/plugins/PluginUIWindow.h"
#include "ui/plugins/PluginWindowManager.h"

namespace
{
    bool windowsStayOnTop()
    {
        return appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::pluginWindowsOnTop, SettingsDefaults::pluginWindowsOnTop);
    }
}

PluginHeaderWindow::PluginHeaderWindow (std::shared_ptr<PluginContainer> plugin, PluginWindowManager& manager)
    : juce::ResizableWindow (plugin->getName(), themePanelBackground, false),
      processor (std::move (plugin)),
      windowManager (manager)
{
    // The bar decides the size; the user cannot resize the window.
    setResizeLimits (128, 35, 32768, 32768);
    setResizable (false, false);

    // Set before the native window exists: on X11 changing it later recreates the window.
    setAlwaysOnTop (true);
    addToDesktop();
    WindowManagerHints::keepAboveWhenShown (*this);

    juce::Logger::writeToLog ("Open UI");

    // The end-to-end test kit finds plug-in windows by this tag.
    getProperties().set ("window-id", "TEST");

    pluginWindow = std::make_unique<PluginUIWindow> (this, *processor);
    headerComponent = std::make_unique<PluginHeaderComponent> (pluginWindow.get(), processor, windowManager);

    windowManager.getSelection().addChangeListener (this);

    setContentNonOwned (headerComponent.get(), true);
    setOpaque (true);

    // Key commands work with the header bar in front as with the plug-in's own window.
    if (commandManager != nullptr)
        addKeyListener (commandManager->getKeyMappings());

    if (! windowsStayOnTop())
        ToolWindowHider::getInstance()->addWindow (*this);
}

PluginHeaderWindow::~PluginHeaderWindow()
{
    if (pluginWindow != nullptr)
        pluginWindow->headerWindow = nullptr;

    windowManager.getSelection().removeChangeListener (this);

    if (commandManager != nullptr)
        removeKeyListener (commandManager->getKeyMappings());

    clearContentComponent();
    headerComponent.reset();
    pluginWindow.reset();
}

void PluginHeaderWindow::selectProcessor()
{
    windowManager.selectProcessor (processor->getUid());
}

int PluginHeaderWindow::getPluginWindowOffset() const
{
    return headerComponent != nullptr ? headerComponent->getBarHeight() + 2 : getHeight();
}

//==============================================================================
void PluginHeaderWindow::mouseDown (const juce::MouseEvent& e)
{
    juce::ResizableWindow::mouseDown (e);
    selectProcessor();
}

void PluginHeaderWindow::mouseUp (const juce::MouseEvent& e)
{
    juce::ResizableWindow::mouseUp (e);
    moved();
}

void PluginHeaderWindow::visibilityChanged()
{
    juce::ResizableWindow::visibilityChanged();

    if (pluginWindow == nullptr)
        return;

    const auto show = isVisible();
    pluginWindow->setVisible (show);

    // After the native window is mapped, which happens in the next round of the event loop.
    if (show)
        juce::MessageManager::callAsync ([safeWindow = juce::Component::SafePointer<PluginUIWindow> (pluginWindow.get())]
        {
            if (safeWindow != nullptr && safeWindow->isVisible())
                safeWindow->nudgeEditorSize();
        });
}

void PluginHeaderWindow::paint (juce::Graphics& g)
{
    if (processor->isSelected())
    {
        g.fillAll (themePanelBackground.brighter (0.19f));
        g.setColour (themeAccentBlue);
        g.drawRect (getLocalBounds(), 1);
    }
    else
    {
        g.fillAll (themePanelBackground.darker (0.05f));
    }
}

void PluginHeaderWindow::focusGained (FocusChangeType)
{
    selectProcessor();
}

void PluginHeaderWindow::resized()
{
    juce::ResizableWindow::resized();
    moved();
}

void PluginHeaderWindow::moved()
{
    juce::ResizableWindow::moved();

    if (headerComponent == nullptr)
        return;

    headerComponent->repaint();

    if (pluginWindow != nullptr)
        pluginWindow->setTopLeftPosition (getScreenX(), getScreenY() + getPluginWindowOffset());
}

void PluginHeaderWindow::broughtToFront()
{
    // The framework brings a window to the front inside its handling of a press on it. An editor
    // embedded from the plug-in's own X connection, raised while the button is down, makes the window
    // manager hold back the release of that click until the pointer next moves, so the cog's menu would
    // open late or not at all; raised while a menu is open, it closes the menu. The editor's window
    // comes up at the release instead, when no menu or box is open then; a menu that closes brings the
    // header to the front again, which raises it.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
         || juce::Component::getCurrentlyModalComponent() != nullptr)
        releaseWatcher.start();
    else
        raisePluginWindow();
}

void PluginHeaderWindow::raisePluginWindow()
{
    releaseWatcher.stop();

    if (pluginWindow != nullptr)
        WindowManagerHints::raise (*pluginWindow);
}

//==============================================================================
PluginHeaderWindow::ReleaseWatcher::~ReleaseWatcher()
{
    stop();
}

void PluginHeaderWindow::ReleaseWatcher::start()
{
    if (! watching)
        juce::Desktop::getInstance().addGlobalMouseListener (this);

    watching = true;
}

void PluginHeaderWindow::ReleaseWatcher::stop()
{
    if (watching)
        juce::Desktop::getInstance().removeGlobalMouseListener (this);

    watching = false;
}

void PluginHeaderWindow::ReleaseWatcher::mouseUp (const juce::MouseEvent& e)
{
    stop();

    // A release in another window belongs to a click there, above which the editor must not jump.
    const auto* clicked = e.eventComponent != nullptr ? e.eventComponent->getTopLevelComponent() : nullptr;

    if (clicked != &window && clicked != window.getPluginWindow())
        return;

    // After the other listeners of the release: the click has been handled.
    juce::MessageManager::callAsync ([safeWindow = juce::Component::SafePointer<PluginHeaderWindow> (&window)]
    {
        if (safeWindow != nullptr && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
             && juce::Component::getCurrentlyModalComponent() == nullptr)
            safeWindow->raisePluginWindow();
    });
}

void PluginHeaderWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}
