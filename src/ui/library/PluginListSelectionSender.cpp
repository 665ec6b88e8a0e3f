/*
 * Keeps a duplicate-free array of raw listener pointers and reports a chosen plug-in through it,
 * so a registered listener must still exist whenever a choice is sent.
 */
#include "ui/library/PluginListSelectionSender.h"

PluginListSelectionSender::PluginListSelectionSender() = default;
PluginListSelectionSender::~PluginListSelectionSender() = default;

void PluginListSelectionSender::addListener (PluginListSelectionListener* listener)
{
    jassert (listener != nullptr);
    listeners.addIfNotAlreadyThere (listener);
}

void PluginListSelectionSender::sendPluginSelected (const juce::PluginDescription& chosen)
{
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->pluginSelected (chosen);
}
