#include "ui/plugins/PluginUIWindow.h"
#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"
#include "processors/PluginContainer.h"
#include "ui/look/ToolWindowHider.h"
#include "ui/look/WindowManagerHints.h"
#include "ui/plugins/PluginHeaderWindow.h"

namespace
{
    const juce::Colour pluginWindowBackground { 0xff3b3b3b };
}

PluginUIWindow::PluginUIWindow (PluginHeaderWindow* header, PluginContainer& plugin)
    : juce::ResizableWindow (plugin.getName() + "UI", pluginWindowBackground, false),
      headerWindow (header)
{
    setSize (400, 300);

    if (auto* instance = plugin.getHostedInstance())
    {
        const juce::ScopedLock editorLock (instance->getCallbackLock());

        if (auto* editor = instance->createEditorIfNeeded())
            setContentOwned (editor, true);
    }

    // On X11 a change of the always-on-top state recreates the native window, and embedded editors
    // (VST3, LV2) do not survive that: the state is set before the window exists.
    setAlwaysOnTop (true);
    addToDesktop();
    WindowManagerHints::keepAboveWhenShown (*this);

    if (appSettings == nullptr || ! appSettings->getBoolValue (SettingsKeys::pluginWindowsOnTop, SettingsDefaults::pluginWindowsOnTop))
        ToolWindowHider::getInstance()->addWindow (*this);

    // Key commands keep working while the plug-in has the keyboard focus.
    if (commandManager != nullptr)
        addKeyListener (commandManager->getKeyMappings());
}

PluginUIWindow::~PluginUIWindow()
{
    if (commandManager != nullptr)
        removeKeyListener (commandManager->getKeyMappings());

    // The editor goes before the plug-in that it shows.
    clearContentComponent();
}

void PluginUIWindow::nudgeEditorSize()
{
    if (auto* editor = getContentComponent())
    {
        const auto size = editor->getBounds();
        editor->setSize (size.getWidth() + 1, size.getHeight());
        editor->setSize (size.getWidth(), size.getHeight());
    }
}

void PluginUIWindow::focusGained (FocusChangeType)
{
    // Native editors may never pass the focus on; the header's click selects the plug-in as well.
    if (headerWindow != nullptr)
    {
        WindowManagerHints::raise (*headerWindow);
        headerWindow->selectProcessor();
    }
}
