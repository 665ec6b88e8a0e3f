#pragma once

#include <juce_core/juce_core.h>

/** Texts that list rows carry: the drag descriptions by which drop targets recognise a dragged row, and
    the status texts of the plug-in manager's table. Each unit that includes this holds its own copy.
*/
namespace ListRowTexts
{
    static const juce::String pluginSnapshotListItem ("PluginSnapshotListItem");
    static const juce::String workspaceListItem ("WorkspaceListItem");

    static const juce::String ok ("OK");
    static const juce::String failed ("Failed");
    static const juce::String crashed ("Crashed");
}
