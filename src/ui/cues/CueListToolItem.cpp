/*
 * Defines the toolbar's cue types in one table and makes the draggable button for each. The
 * table's type number serves as toolbar item id, as key for the icon and as the type handed to
 * createCueOfType when a drop asks for a cue. A new cue type needs a row here, and both the
 * offered ids and createForType pick it up from there.
 */
#include "ui/cues/CueListToolItem.h"
#include "cues/CreateCueOfType.h"
#include "ui/cues/CueIcons.h"

namespace
{
    // The type doubles as a JUCE toolbar item id, so it must be positive (JUCE keeps negative ids
    // for separators and spacers) and appear once, since createForType stops at the first match.
    struct ToolEntry { int type; const char* label; const char* tooltip; };

    // In toolbar order.
    const ToolEntry toolEntries[] =
    {
        { 16, "Cue Group",           "Drag to create a Cue Group\nThis cue can contain other cues " },
        { 18, "Global Snapshot",     "Drag to create a Global Snapshot Cue\nThis cue lets you recall a Global Snapshot" },
        { 17, "Plugin Snapshot",     "Drag to create a Plugin Snapshot Cue\nThis cue lets you recall a snapshot on a specific plugin" },
        { 25, "Midi Mute",           "Drag to create a Midi Mute Cue\nThis cue lets you set the Midi Mute state of all plugins" },
        { 24, "Midi Patch",          "Drag to create a Midi Patch Cue\nThis cue lets you set the Midi Patch and Midi Modifiers of a specific plugin or chain" },
        { 23, "Midi Send",           "Drag to create a Midi Send Cue\nThis cue lets you output midi data" },
        { 34, "Send OSC",            "Drag to create a OSC Send Cue\nThis cue lets you output OSC data" },
        { 19, "Route Action",        "Drag to create a Route Cue\nThis cue lets you set the Audio Patch of a specific plugin or chain" },
        { 20, "Gain Cue",            "Drag to create a Gain Cue\nThis cue lets you set the input and output gain and mute-state of a plugin or chain (optionally with a fade)" },
        { 21, "Plugin State Change", "Drag to create a Plugin State Cue\nThis cue lets you set the Bypass, On/Off-state and Mute-states of a specific plugin" },
        { 22, "Tempo Change",        "Drag to create a Tempo Cue\nThis cue lets you change the current project tempo" },
        { 30, "Controller Map Cue",  "Drag to create a Controller Map Cue\nThis cue lets you change the current Controller Map" },
        { 29, "ViewSet Cue",         "Drag to create a ViewSet Cue\nThis cue lets you change the current ViewSet" },
        { 28, "Workspace Cue",       "Drag to create a Workspace Cue\nThis cue lets you change the current Workspace" },
        { 31, "Audio Playback Cue",  "Drag to create an Audio Cue\nThis cue lets you play back an audio file" },
        { 32, "Stop Audio Cue",      "Drag to create an Stop Audio Cue\nThis cue lets you stop audio play back cues" },
        { 33, "Fade Audio Cue",      "Drag to create an Audio Fade Cue\nThis cue lets you set the volume of Audio Playback Cues" },
        { 27, "Comment",             "Drag to create a Comment Cue\nThis is just an empty cue that displays text" },
        { 26, "Cue List Cue",        "Drag to create a Cue List Cue\nThis cue lets you control this or other Cue Lists" },
    };
}

juce::Array<int> CueListToolItem::getToolbarTypes()
{
    juce::Array<int> types;

    for (const auto& entry : toolEntries)
        types.add (entry.type);

    return types;
}

// Searches the table in order: 23 gives the "Midi Send" item, 35 matches no row and gives null.
// The caller takes over the returned object.
CueListToolItem* CueListToolItem::createForType (int typeId)
{
    for (const auto& entry : toolEntries)
    {
        if (entry.type == typeId)
        {
            auto* item = new CueListToolItem (typeId, entry.label, CueIcons::createTypeIcon (typeId));
            item->setTooltip (entry.tooltip);
            return item;
        }
    }

    return nullptr;
}

// No second image is passed, as the button has no toggled state to show.
CueListToolItem::CueListToolItem (int typeId, const juce::String& label, std::unique_ptr<juce::Drawable> image)
    : juce::ToolbarButton (typeId, label, std::move (image), nullptr),
      cueType (typeId)
{
    setName (label);
}

// The drag starts on the press itself, without waiting for movement. The base class is not called,
// so the button never enters its pressed state and no click follows. The empty image makes JUCE
// draw a snapshot of the item under the mouse, and the final false keeps the drag inside the
// application's windows.
void CueListToolItem::mouseDown (const juce::MouseEvent&)
{
    // Only an item lying directly in a toolbar can be dragged; under any other parent the press
    // does nothing.
    auto* toolbar = dynamic_cast<juce::Toolbar*> (getParentComponent());

    if (toolbar == nullptr)
        return;

    // The toolbar is itself a container, but the drag belongs to the view around it.
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (toolbar))
        container->startDragging (dragDescription, this, juce::ScaledImage(), false);
}

bool CueListToolItem::getToolbarItemSizes (int toolbarDepth, bool, int& preferredSize, int& minSize, int& maxSize)
{
    // Equal sizes make the item a square that the toolbar can't stretch or squeeze: a depth of 40
    // gives 40 for all three, in either orientation.
    preferredSize = minSize = maxSize = toolbarDepth;
    return true;
}

// The item keeps no cue of its own, so it can serve one drop after another.
Cue* CueListToolItem::createCue()
{
    return createCueOfType (cueType);
}
