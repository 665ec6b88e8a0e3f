#include "ui/plugins/PluginUIWindow.h"
#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"
#include "processors/PluginContainer.h"
#include "ui/look/MakeToolWindow.h"

namespace
{
    const juce::Colour pluginWindowBackground { 0xff3b3b3b };
}

PluginUIWindow::PluginUIWindow (std::shared_ptr<PluginContainer> p)
    : juce::ResizableWindow (p->getName() + "UI", pluginWindowBackground, false),
      plugin (std::move (p))
{
    juce::Logger::writeToLog ("Open UI");

    // The end-to-end test kit finds plug-in windows by this tag.
    getProperties().set ("window-id", "TEST");

    setUsingNativeTitleBar (true);
    setSize (400, 300);

    if (auto* instance = plugin->getHostedInstance())
        if (auto* editor = instance->createEditorIfNeeded())
            setContentOwned (editor, true);

    addToDesktop();

    const auto onTop = appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::pluginWindowsOnTop, false);

    if (onTop)
        setAlwaysOnTop (true);
    else
        makeToolWindow (*this);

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

void PluginUIWindow::userTriedToCloseWindow()
{
    // The close deletes this window: it must not happen inside the native peer's callback.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PluginUIWindow> (this)]
    {
        if (safeThis != nullptr && safeThis->onCloseRequest != nullptr)
            safeThis->onCloseRequest();
    });
}
