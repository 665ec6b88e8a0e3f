/*
 * Turns the known plug-in types into the items of a tree view and brings a click on one of them
 * back to the menu's opener. rebuildList empties the root, has JUCE sort the types into a
 * PluginTree and passes that to addPluginTree, which recurses through the folders and makes text
 * rows or thumbnail items. Text rows report to the tree from the start; the grid of a thumbnail
 * item is made and connected later, when the tree view calls createItemComponent. Sort order and
 * thumbnail mode are read during a rebuild, so changing them needs another rebuildList call.
 */
#include "ui/library/PluginListTree.h"

#include "processors/PluginTypeManager.h"
#include "ui/look/ThemeColours.h"

namespace
{
    const juce::Colour folderFill (0xff9eb2c9);
    const juce::Colour selectedFolderFill (0xffb9c8d8);
    const juce::Colour folderLine (0xff5c6876);
    const juce::Colour platformTagOrange (0xffee9123);

    juce::KnownPluginList::SortMethod getSortMethod (int sortOrder)
    {
        switch (sortOrder)
        {
            case PluginListTree::byVendor:    return juce::KnownPluginList::sortByManufacturer;
            case PluginListTree::byName:      return juce::KnownPluginList::sortAlphabetically;
            case PluginListTree::byCategory:  return juce::KnownPluginList::sortByCategory;
            default:                          return juce::KnownPluginList::sortByFileSystemLocation;
        }
    }

    /** A small folder picture, 14 x 12, open or closed; drawn once and kept in the image cache. */
    juce::Image getFolderPicture (bool open)
    {
        const juce::int64 hash = open ? 0x506c4c6973744f70 : 0x506c4c697374436c;
        auto image = juce::ImageCache::getFromHashCode (hash);

        if (image.isValid())
            return image;

        image = juce::Image (juce::Image::ARGB, 14, 12, true);

        {
            juce::Graphics g (image);
            juce::Path folder;
            // The corners lie on half pixels so that the one-pixel outline stroked at the end
            // covers whole pixels instead of blurring across two.
            folder.startNewSubPath (0.5f, 1.5f);
            folder.lineTo (5.0f, 1.5f);
            folder.lineTo (6.5f, 3.0f);
            folder.lineTo (12.5f, 3.0f);
            folder.lineTo (12.5f, 11.5f);
            folder.lineTo (0.5f, 11.5f);
            folder.closeSubPath();

            g.setColour (juce::Colour (0xfff2d58a));
            g.fillPath (folder);

            if (open)
            {
                juce::Path flap;
                flap.addQuadrilateral (2.5f, 5.5f, 13.5f, 5.5f, 12.0f, 11.5f, 0.5f, 11.5f);
                g.setColour (juce::Colour (0xfffbe7b3));
                g.fillPath (flap);
            }

            g.setColour (juce::Colour (0xff3c3c3c));
            g.strokePath (folder, juce::PathStrokeType (1.0f));
        }

        juce::ImageCache::addImageToCache (image, hash);
        return image;
    }
}

//==============================================================================
PluginListTree::PluginListTree (PluginTypeManager& types)
    : typeManager (types),
      root (std::make_unique<PluginListFolder> ("Root"))
{
    setRootItem (root.get());
    typeManager.getKnownPlugins().addChangeListener (this);
    rebuildList ({});
}

PluginListTree::~PluginListTree()
{
    typeManager.getKnownPlugins().removeChangeListener (this);
    // The tree view holds a plain pointer to the root and does not own it. Detaching it first
    // keeps the base class destructor, which runs later, from reaching a deleted item.
    setRootItem (nullptr);
    root.reset();
}

void PluginListTree::rebuildList (const juce::String& filter)
{
    root->clearSubItems();

    const auto method = filter.isNotEmpty() ? juce::KnownPluginList::sortAlphabetically : getSortMethod (sortOrder);

    if (auto tree = juce::KnownPluginList::createTree (typeManager.getKnownPlugins().getTypes(), method))
        addPluginTree (*tree, *root, filter);

    root->treeHasChanged();
}

void PluginListTree::addPluginTree (const juce::KnownPluginList::PluginTree& start, juce::TreeViewItem& parent,
                                    const juce::String& filter)
{
    // A level that only wraps one folder is skipped, so that a single vendor or path gives no folder.
    const auto* node = &start;

    // Stops at the first node that holds plug-ins or does not have exactly one subfolder. The
    // folder item was named before this skip: if A holds only B, and B holds three plug-ins, the
    // list shows A with three rows and no B.
    while (node->plugins.isEmpty() && node->subFolders.size() == 1)
        node = node->subFolders.getFirst();

    // Follows the sort order, not the method rebuildList picked. With a filter the two can differ,
    // but the alphabetical tree is flat, so the loop below has no subfolders to handle.
    const auto byLocation = getSortMethod (sortOrder) == juce::KnownPluginList::sortByFileSystemLocation;

    for (auto* sub : node->subFolders)
    {
        if (sub->plugins.size() == 1 && sub->subFolders.isEmpty() && byLocation)
        {
            addPluginTree (*sub, parent, filter);
            continue;
        }

        auto* folder = new PluginListFolder (sub->folder);
        addPluginTree (*sub, *folder, filter);
        parent.addSubItem (folder);
    }

    PluginListThumbnailsItem* thumbnails = nullptr;

    if (thumbnailMode)
    {
        // Several calls can fill the same parent, because a folder with a single plug-in is passed
        // on without an item of its own. Reusing the first thumbnails item gathers them: two such
        // folders and three visible plug-ins of this level share one grid of five cells.
        for (int i = 0; i < parent.getNumSubItems() && thumbnails == nullptr; ++i)
            thumbnails = dynamic_cast<PluginListThumbnailsItem*> (parent.getSubItem (i));

        if (thumbnails == nullptr)
            parent.addSubItem (thumbnails = new PluginListThumbnailsItem());
    }

    for (const auto& type : node->plugins)
    {
        if ((filter.isNotEmpty() && ! type.descriptiveName.containsIgnoreCase (filter)) || typeManager.isPluginHidden (type))
            continue;

        if (thumbnails != nullptr)
        {
            thumbnails->descriptions.add (type);
            continue;
        }

        auto* row = new PluginListTextItem (type);
        row->addListener (this);
        parent.addSubItem (row);
    }

    // Blank space below the top level, so that its last rows can be scrolled clear of the edge.
    if (&parent == root.get())
        parent.addSubItem (new PluginListThumbnailsItem());
}

void PluginListTree::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The grids send their change messages here too, as createItemComponent registers the tree
    // with them. Those must not start a rebuild, which would delete the items the grids belong to.
    if (source == &typeManager.getKnownPlugins())
        rebuildList ({});
}

void PluginListTree::textEditorTextChanged (juce::TextEditor& editor)
{
    rebuildList (editor.getText());

    // When nothing matches in text mode, the first item is the blank one added at the end of the
    // top level, and it refuses selection.
    if (root->getNumSubItems() > 0)
        root->getSubItem (0)->setSelected (true, true);
}

void PluginListTree::pluginSelected (juce::PluginDescription chosenType)
{
    // Nothing in this class sets the flag back, so a tree used for another opening needs it
    // cleared first, or the callback stays silent.
    if (! chosen)
    {
        if (chosenCallback != nullptr)
            chosenCallback (chosenType);

        chosen = true;
    }

    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (1);
}

//==============================================================================
PluginListTree::PluginListFolder::PluginListFolder (const juce::String& folderName)
    : FolderItem (folderName)
{
    popupMenuDisabled = true;
}

void PluginListTree::PluginListFolder::paintItem (juce::Graphics& g, int width, int height)
{
    g.fillAll (isSelected() ? selectedFolderFill : folderFill);

    g.setColour (folderLine);
    g.fillRect (0, getItemHeight() - 1, juce::jmax (width, g.getClipBounds().getRight()), 1);

    g.setColour (juce::Colours::black);
    g.setFont (juce::Font ((float) (getItemHeight() - 4), juce::Font::bold));
    g.drawText (name, 23, 0, width, height, juce::Justification::centredLeft, true);

    if (isOpen())
        g.drawImageAt (getFolderPicture (true), 4, 4);
    else
        g.drawImageAt (getFolderPicture (false), 4, 5);
}

//==============================================================================
PluginListTree::PluginListTextItem::PluginListTextItem (const juce::PluginDescription& type)
    : description (type)
{
}

std::pair<juce::String, juce::Colour> PluginListTree::PluginListTextItem::getFormatTag (const juce::String& formatName)
{
    // LV2 is the platform's own format here, in the place that AudioUnit has on other systems.
    if (formatName == "AudioUnit")
        return { "AU", platformTagOrange };

    if (formatName == "LV2")
        return { formatName, platformTagOrange };

    return { formatName, themeActiveGreen };
}

void PluginListTree::PluginListTextItem::paintItem (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colours::white);
    g.setFont (16.0f);
    g.drawText (description.descriptiveName, 5, 0, width - 45, height, juce::Justification::centredLeft, true);

    const auto [tag, colour] = getFormatTag (description.pluginFormatName);
    g.setColour (colour);
    g.setFont (10.0f);
    g.drawText (tag, width - 40, 1, 30, height - 2, juce::Justification::centred, true);
}

void PluginListTree::PluginListTextItem::itemClicked (const juce::MouseEvent&)
{
    sendPluginSelected (description);
}

//==============================================================================
PluginListTree::PluginListThumbnailsItem::PluginListThumbnailsItem() = default;

PluginListTree::PluginListThumbnailsItem::~PluginListThumbnailsItem()
{
    // The tree view owns the grid and may have deleted it already, in which case the weak
    // reference gives null. A grid that still exists must not keep a pointer to this item.
    if (auto* g = grid.get())
        g->removeComponentListener (this);
}

int PluginListTree::PluginListThumbnailsItem::computeHeight (const PluginGrid& g)
{
    // Rounds the row count up: at a width of 500 with cells of 120, four fit in a row, so nine
    // cells need (9 + 3) / 4 = 3 rows, 360 pixels. The lower limits prevent a division by zero and
    // give an empty grid the height of one row.
    const auto perRow = juce::jmax (1, g.getWidth() / juce::jmax (1, g.cellWidth));
    const auto rows = juce::jmax (1, (g.getNumChildComponents() + perRow - 1) / perRow);
    return rows * g.cellHeight;
}

int PluginListTree::PluginListThumbnailsItem::getItemHeight() const
{
    if (auto* g = grid.get())
        return computeHeight (*g);

    return height;
}

std::unique_ptr<juce::Component> PluginListTree::PluginListThumbnailsItem::createItemComponent()
{
    auto* tree = getOwnerView();
    auto newGrid = std::make_unique<PluginGrid>();
    newGrid->setSize (tree != nullptr ? tree->getWidth() : 0, thumbnailCellSize);
    newGrid->cellWidth = newGrid->cellHeight = thumbnailCellSize;
    newGrid->resized();

    for (const auto& type : descriptions)
        newGrid->addPlugin (std::make_unique<juce::PluginDescription> (type));

    // Registered after the sizing and filling above, so that these do not call
    // componentMovedOrResized while the tree view is still creating the row.
    newGrid->addComponentListener (this);

    if (auto* listTree = dynamic_cast<PluginListTree*> (tree))
    {
        newGrid->addChangeListener (listTree);
        newGrid->addListener (listTree);
    }

    grid = newGrid.get();
    height = computeHeight (*newGrid);
    return newGrid;
}

void PluginListTree::PluginListThumbnailsItem::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (! wasResized)
        return;

    if (auto* g = dynamic_cast<PluginGrid*> (&component))
    {
        // Changing the tree's layout can resize the grid and lead back here. The new height is
        // stored before treeHasChanged runs, so a repeated call with the same height ends without
        // another layout.
        const auto newHeight = computeHeight (*g);

        // The tree lays its rows out from their heights: it must hear when a row grows or shrinks.
        if (std::exchange (height, newHeight) != newHeight)
            treeHasChanged();
    }
}
