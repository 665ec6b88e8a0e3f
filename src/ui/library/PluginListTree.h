#pragma once

#include "ui/library/PluginGrid.h"
#include "ui/shell/FolderItem.h"
#include "ui/shell/FolderTree.h"
#include "ui/shell/FolderTreeItem.h"

#include <functional>

class PluginTypeManager;

/**
    The list part of the plug-in menu: every known type that is not hidden, in folders by location,
    vendor or category or flat by name, as text rows or as rows of thumbnail cells, and filtered by the
    menu's search text.

    It rebuilds itself when the search text or the known list changes, and is the one listener through
    which every choice of the menu (text rows, thumbnail cells, the recent strip) reaches the opener:
    the first choice of an opening calls the chosen callback, and every choice closes the enclosing
    call-out box. Message thread only.
*/
class PluginListTree  : public FolderTree,
                        public juce::ChangeListener,
                        public juce::TextEditor::Listener,
                        public PluginListSelectionSender::PluginListSelectionListener
{
public:
    class PluginListFolder;
    class PluginListTextItem;
    class PluginListThumbnailsItem;

    /** The sort orders: how the known types are grouped. Any other value behaves as folder. */
    enum SortOrder { byFolder = 0, byVendor = 1, byName = 2, byCategory = 3 };

    explicit PluginListTree (PluginTypeManager&);
    ~PluginListTree() override;

    /** Builds the list again from the known types: flat by name when the filter is not empty, else
        in the current sort order. Folders come back closed. */
    void rebuildList (const juce::String& filter);

    /** Adds the node's folders and plug-ins below the parent item; see the class's rules. */
    void addPluginTree (const juce::KnownPluginList::PluginTree& node, juce::TreeViewItem& parent, const juce::String& filter);

    std::function<void (juce::PluginDescription)> chosenCallback;
    int sortOrder = byFolder;
    bool thumbnailMode = false;
    bool chosen = false;

    // Folders cannot be added or deleted here.
    void addFolder (const juce::String&) override {}
    void deleteFolder (FolderItem*, bool) override {}

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void pluginSelected (juce::PluginDescription chosenType) override;

    static constexpr int thumbnailCellSize = 120;

private:
    PluginTypeManager& typeManager;
    std::unique_ptr<PluginListFolder> root;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginListTree)
};

//==============================================================================
/** A folder of the list: 22 pixels high, locked against renaming and deleting. */
class PluginListTree::PluginListFolder  : public FolderItem
{
public:
    explicit PluginListFolder (const juce::String& folderName);

    bool mightContainSubItems() override                 { return true; }
    int getItemHeight() const override                   { return 22; }
    FolderItem* addSubFolder (const juce::String&) override  { return nullptr; }
    void paintItem (juce::Graphics&, int width, int height) override;
    juce::String getAccessibilityName() override         { return name; }

    // The list is built from the known types: its folders are neither dragged nor dropped on.
    juce::var getDragSourceDescription() override        { return {}; }
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override  { return false; }
};

//==============================================================================
/** One plug-in type as a 20-pixel text row with its format; any click chooses it. */
class PluginListTree::PluginListTextItem  : public FolderTreeItem,
                                            public PluginListSelectionSender
{
public:
    explicit PluginListTextItem (const juce::PluginDescription&);

    const juce::PluginDescription& getDescription() const noexcept   { return description; }

    bool mightContainSubItems() override                 { return false; }
    int getItemHeight() const override                   { return 20; }
    bool canBeSelected() const override                  { return true; }
    juce::String getUniqueName() const override          { return description.descriptiveName; }
    juce::String getAccessibilityName() override         { return description.descriptiveName; }
    void renameItem() override {}

    void paintItem (juce::Graphics&, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override;

    /** The format tag at the row's right end and its colour. */
    static std::pair<juce::String, juce::Colour> getFormatTag (const juce::String& formatName);

private:
    const juce::PluginDescription description;
};

//==============================================================================
/** The plug-ins of one folder level as a row of thumbnail cells; the row's component is a grid. */
class PluginListTree::PluginListThumbnailsItem  : public FolderTreeItem,
                                                  private juce::ComponentListener
{
public:
    PluginListThumbnailsItem();
    ~PluginListThumbnailsItem() override;

    juce::Array<juce::PluginDescription> descriptions;

    /** The grid last created for the row, while it exists. */
    PluginGrid* getGrid() const                          { return grid.get(); }

    bool mightContainSubItems() override                 { return false; }
    bool canBeSelected() const override                  { return false; }
    int getItemHeight() const override;
    juce::String getUniqueName() const override          { return "thumbnails"; }
    void renameItem() override {}
    void paintItem (juce::Graphics&, int, int) override {}
    std::unique_ptr<juce::Component> createItemComponent() override;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    static int computeHeight (const PluginGrid&);

    juce::WeakReference<PluginGrid> grid;
    int height = 200;
};
