#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The mix-in through which the plug-in menu's rows and thumbnail cells report the plug-in type the
    user chose. Listeners are not owned and are never removed: they live at least as long as the
    senders they listen to (the menu's tree outlives its rows and grids). Message thread only.
*/
class PluginListSelectionSender
{
public:
    class PluginListSelectionListener
    {
    public:
        virtual void pluginSelected (juce::PluginDescription chosen) = 0;
        virtual ~PluginListSelectionListener() = default;
    };

    PluginListSelectionSender();
    virtual ~PluginListSelectionSender();

    /** A listener that is registered already is not added twice. */
    void addListener (PluginListSelectionListener* listener);

    /** Tells every listener, the last added first, each with its own copy. */
    void sendPluginSelected (const juce::PluginDescription& chosen);

private:
    juce::Array<PluginListSelectionListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (PluginListSelectionSender)
};
