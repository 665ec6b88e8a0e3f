#pragma once

#include <juce_core/juce_core.h>

/** Names of the panel layout that a workspace stores and of a dock area's state. Each unit that includes
    this holds its own copy.
*/
namespace DockLayoutIDs
{
    static const juce::Identifier dockablePanelLayout ("DockablePanelLayout");
    static const juce::Identifier dockablePanel ("dockablePanel");
    static const juce::Identifier leftArea ("LeftArea");
    static const juce::Identifier rightArea ("RightArea");
    static const juce::Identifier panelOrder ("PanelOrder");
    static const juce::Identifier dockAreaExpanded ("DockAreaExpanded");
}
