/*
 * Polls for the editor window of the plug-in the user created last and hands it to the generator
 * once it exists. pluginCreatedByUser starts the wait and timerCallback repeats request() until it
 * succeeds, the setting is off or the time is up; updateThumbnail calls request() once, with no
 * retry.
 */
#include "ui/library/PluginWindowThumbnails.h"

#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/SettingsKeys.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "ui/plugins/PluginUIWindow.h"
#include "ui/plugins/PluginWindowManager.h"

PluginWindowThumbnails::PluginWindowThumbnails (DataModule& dm, PluginWindowManager& windows)
    : dataModule (dm), windowManager (windows)
{
}

PluginWindowThumbnails::~PluginWindowThumbnails()
{
    stopTimer();
}

void PluginWindowThumbnails::pluginCreatedByUser (juce::uint32 uid)
{
    // A plug-in created during the wait for an earlier one takes its place, and the wait starts
    // over.
    pendingUid = uid;
    waitedMs = 0;
    startTimer (windowDelayMs);
}

void PluginWindowThumbnails::updateThumbnail (juce::uint32 uid)
{
    request (uid, true);
}

void PluginWindowThumbnails::timerCallback()
{
    // Adds the interval that just ran: 500 at the first look, then 100 each, so the 26th look
    // reaches 3000 and is the last.
    waitedMs += getTimerInterval();

    const auto wanted = appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::createPluginThumnails, SettingsDefaults::createPluginThumnails);

    if (! wanted || request (pendingUid, false) || waitedMs >= maxWaitMs)
    {
        stopTimer();
        return;
    }

    startTimer (retryIntervalMs);
}

bool PluginWindowThumbnails::request (juce::uint32 uid, bool force)
{
    auto plugin = dataModule.getProcessorManager().getPluginById (uid);
    auto* viewSet = windowManager.getCurrentViewSet();

    if (plugin == nullptr || plugin->getHostedInstance() == nullptr || viewSet == nullptr)
        return false;

    auto* item = viewSet->findItem (uid);

    // The picture is of the plug-in's own editor, in the window below its header bar.
    auto* editorWindow = item != nullptr && item->hasWindow() ? item->getWindow()->getPluginWindow() : nullptr;

    if (editorWindow == nullptr)
        return false;

    generator.requestThumbnail (editorWindow, plugin->getHostedInstance()->getPluginDescription(), force);
    return true;
}
