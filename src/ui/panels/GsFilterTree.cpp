/*
 * Lists the categories of a global snapshot filter in a fixed two-level table and builds the
 * tree's rows from it once, in the constructor. The rows keep no copy of the filter's state but
 * ask the tree for the filter when they paint, so showing another one takes a new pointer and a
 * repaint. An identifier ties each row to its flag or group, and findItem looks rows up by it.
 */
#include "ui/panels/GsFilterTree.h"
#include "app/SnapshotFilterIDs.h"

namespace
{
    // An empty flags list makes a leaf, a filled one a group. fill() reads one nested level, so
    // flags of flags would get no row.
    struct Row
    {
        const char* text;
        juce::String identifier;
        std::vector<Row> flags;
    };

    // Top to bottom; chainEffectType has no row of its own.
    const std::vector<Row>& getRows()
    {
        using namespace SnapshotFilterIDs;

        // Leaves take their identifiers from SnapshotFilterIDs, while the three groups use plain
        // strings that their rows hand to the filter's group calls.
        static const std::vector<Row> rows {
            { "Bypass & Processing", bypassProcessing.toString(), {} },
            { "Plugin Settings",     pluginSettings.toString(), {} },
            { "Routing",             "Routing", { { "Audio Routing", audioPatch.toString(), {} },
                                                  { "MIDI Routing",  midiPatch.toString(), {} } } },
            { "Audio Gain",          pluginGain.toString(), {} },
            { "Audio Mute",          audioMute.toString(), {} },
            { "Midi Mute",           midiMute.toString(), {} },
            { "Signal Chains",       "SignalChains", { { "Chain Settings", chainSettings.toString(), {} },
                                                       { "Chain Name",     chainName.toString(), {} },
                                                       { "Plugin Order",   chainOrder.toString(), {} } } },
            { "MIDI",                "MIDI", { { "Modifiers", midiModifers.toString(), {} },
                                               { "Key Zones", midiKeyZone.toString(), {} },
                                               { "Filter",    midiFilter.toString(), {} } } },
            { "Controller Maps",     controllerMap.toString(), {} },
            { "Workspaces",          workspace.toString(), {} },
            { "View Sets",           viewSet.toString(), {} },
            { "Tempo & Sync",        tempoSync.toString(), {} },
            { "Plugin chunks",       pluginProgramChunk.toString(), {} } };

        return rows;
    }

    // Searches depth first and tests a row before its children, so the topmost match wins.
    GsFilterTreeItem* findItemBelow (juce::TreeViewItem& parent, const juce::String& identifier)
    {
        for (int i = 0; i < parent.getNumSubItems(); ++i)
        {
            auto* item = dynamic_cast<GsFilterTreeItem*> (parent.getSubItem (i));

            if (item != nullptr && item->identifier == identifier)
                return item;

            if (auto* found = item != nullptr ? findItemBelow (*item, identifier) : nullptr)
                return found;
        }

        return nullptr;
    }
}

GsFilterTree::GsFilterTree()
    : rootItem ("root", *this, "root")
{
    setRootItem (&rootItem);
    setRootItemVisible (false);
    setOpenCloseButtonsVisible (false);
    setIndentSize (10);
    // Only an open item shows its sub-items, and a hidden root has no row a user could open.
    rootItem.setOpen (true);
    fill();
}

GsFilterTree::~GsFilterTree()
{
    // The view does not own its root item. It has to let go of it here, because rootItem is a
    // member and is destroyed before the TreeView base.
    setRootItem (nullptr);
    rootItem.clearSubItems();
}

void GsFilterTree::fill()
{
    for (const auto& row : getRows())
    {
        auto* item = new GsFilterTreeItem (row.text, *this, row.identifier);
        // The parent takes ownership of the new item, so clearSubItems in the destructor deletes
        // it.
        rootItem.addSubItem (item);

        for (const auto& flag : row.flags)
            item->addSubItem (new GsFilterTreeItem (flag.text, *this, flag.identifier));
    }

    setIndentSize (20);
}

void GsFilterTree::setFilter (SnapshotFilter* newFilter)
{
    filter = newFilter;
    repaint();
}

GsFilterTreeItem* GsFilterTree::findItem (const juce::String& identifier) const
{
    // The cast only serves the shared search, which changes nothing. The search starts below the
    // root, so the root itself is never returned.
    return findItemBelow (const_cast<GsFilterTreeItem&> (rootItem), identifier);
}
