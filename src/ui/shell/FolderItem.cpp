#include "ui/shell/FolderItem.h"

#include "ui/look/AskForName.h"
#include "ui/look/ThemeColours.h"
#include "ui/shell/FolderTree.h"

namespace
{
    const juce::Identifier idId ("ID");
    const juce::Identifier idIntId ("idInt");
    const juce::Identifier nameId ("name");
    const juce::Identifier contentTypeId ("contentType");
    const juce::Identifier subFolderType ("sub");
    const juce::String folderContentType ("folder");
    const juce::String itemContentType ("item");
    const juce::String contentTypePrefix ("content");
    const juce::String dragPrefix ("ListFolder");

    enum MenuItems { renameItem = 1, deleteItem };

    /** The folder's open or closed triangle, 14 x 12: drawn once and kept in the image cache while
        in use. */
    juce::Image getDisclosureImage (bool open)
    {
        const juce::int64 hash = open ? 0x466f6c6465724f70 : 0x466f6c646572436c;
        auto image = juce::ImageCache::getFromHashCode (hash);

        if (image.isValid())
            return image;

        image = juce::Image (juce::Image::ARGB, 14, 12, true);

        {
            juce::Graphics g (image);
            juce::Path triangle;

            if (open)
                triangle.addTriangle (1.5f, 2.5f, 12.5f, 2.5f, 7.0f, 10.5f);
            else
                triangle.addTriangle (3.5f, 0.5f, 3.5f, 11.5f, 12.5f, 6.0f);

            g.setColour (juce::Colour (0xffe5e5e5));
            g.fillPath (triangle);
            g.setColour (juce::Colour (0xff1e1e1e));
            g.strokePath (triangle, juce::PathStrokeType (1.0f));
        }

        juce::ImageCache::addImageToCache (image, hash);
        return image;
    }
}

FolderItem::FolderItem (const juce::String& folderName)
    : name (folderName), idInt (juce::Random::getSystemRandom().nextInt())
{
}

FolderItem::~FolderItem() = default;

bool FolderItem::mightContainSubItems()
{
    return true;
}

juce::String FolderItem::getUniqueName() const
{
    return name + "-" + juce::String (idInt);
}

void FolderItem::paintItem (juce::Graphics& g, int width, int height)
{
    const auto selected = isSelected();

    g.fillAll (selected ? themeSelection : themeTreeItemBackground);

    g.setColour (selected ? juce::Colours::black : juce::Colours::white);
    g.setFont (juce::Font());
    g.drawFittedText (name, 23, 0, width, height, juce::Justification::centredLeft, 1);

    // isOpen() already answers for the default state with the tree's default openness.
    if (isOpen())
        g.drawImageAt (getDisclosureImage (true), 4, 4);
    else
        g.drawImageAt (getDisclosureImage (false), 4, 5);
}

void FolderItem::itemClicked (const juce::MouseEvent& e)
{
    // The left button only opens and closes, Ctrl or not (a Ctrl+click adds to the tree's selection);
    // another button asks for the menu when it is the right one or Ctrl is held.
    if (e.mods.isLeftButtonDown())
    {
        if (e.x <= 19)
            setOpen (! isOpen());
    }
    else if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
    {
        if (popupMenuDisabled)
            return;

        createPopupMenu().showMenuAsync ({}, [findFolder = findAgainLater()] (int chosen)
        {
            auto* folder = findFolder();

            if (folder == nullptr)
                return;

            switch (chosen)
            {
                case renameItem:  folder->renameFolder(); break;
                case deleteItem:  folder->deleteFolder(); break;   // may delete the folder
                default:          break;
            }
        });
    }
}

juce::PopupMenu FolderItem::createPopupMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (renameItem, "Rename Folder");
    menu.addItem (deleteItem, "Delete Folder And Content");
    return menu;
}

juce::var FolderItem::getDragSourceDescription()
{
    return dragPrefix + juce::String (idInt);
}

bool FolderItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&)
{
    return true;
}

bool FolderItem::isInsideOrIs (const juce::TreeViewItem& item) const
{
    for (const juce::TreeViewItem* walk = this; walk != nullptr; walk = walk->getParentItem())
        if (walk == &item)
            return true;

    return false;
}

void FolderItem::itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex)
{
    auto* tree = getOwnerView();

    if (tree == nullptr)
        return;

    // Whatever was dragged, the tree's selection is what moves.
    juce::Array<juce::TreeViewItem*> selected;

    for (int i = 0; i < tree->getNumSelectedItems(); ++i)
    {
        auto* item = tree->getSelectedItem (i);

        if (isInsideOrIs (*item))
            return;

        selected.add (item);
    }

    moveItems (selected, insertIndex);
}

void FolderItem::moveItems (const juce::Array<juce::TreeViewItem*>& items, int insertIndex)
{
    juce::Array<juce::TreeViewItem*> moving;

    for (auto* item : items)
    {
        if (item == nullptr)
            continue;

        // A folder cannot go into itself or below itself.
        jassert (! isInsideOrIs (*item));

        // An item whose direct parent moves goes with it; one further down, whose own folder stays
        // behind, is taken out of that folder and moves too.
        if (! items.contains (item->getParentItem()) && ! isInsideOrIs (*item))
            moving.add (item);
    }

    if (moving.isEmpty())
        return;

    // The items land at the drop line, in their order: in front of the first sub-item at or after the
    // insert index that stays. Counting from the insert index instead would put a single item a row too
    // far once the moved items are taken out above it, and several in reverse order.
    juce::TreeViewItem* stayingAtLine = nullptr;

    if (juce::isPositiveAndBelow (insertIndex, getNumSubItems()))
        for (int i = insertIndex; i < getNumSubItems() && stayingAtLine == nullptr; ++i)
            if (! moving.contains (getSubItem (i)))
                stayingAtLine = getSubItem (i);

    for (auto* item : moving)
        if (auto* parent = item->getParentItem())
            parent->removeSubItem (item->getIndexInParent(), false);

    auto position = stayingAtLine != nullptr ? stayingAtLine->getIndexInParent() : getNumSubItems();
    auto* tree = dynamic_cast<FolderTree*> (getOwnerView());

    for (auto* item : moving)
    {
        addSubItem (item, position);

        if (tree != nullptr)
            tree->itemMoved (item, position);

        ++position;
    }
}

FolderItem* FolderItem::addSubFolder (const juce::String& subFolderName)
{
    auto* folder = new FolderItem (subFolderName);
    addSubItem (folder);
    return folder;
}

void FolderItem::deleteFolder()
{
    if (auto* tree = dynamic_cast<FolderTree*> (getOwnerView()))
        tree->deleteFolder (this, true);
}

void FolderItem::renameFolder()
{
    askForNameAsync ("Rename Folder", "New name:", name, [findFolder = findAgainLater()] (const juce::String& newName)
    {
        if (auto* folder = findFolder())
        {
            folder->name = newName;

            if (auto* tree = folder->getOwnerView())
                tree->repaint();
        }
    });
}

std::function<FolderItem*()> FolderItem::findAgainLater() const
{
    juce::Component::SafePointer<juce::TreeView> view (getOwnerView());
    const auto path = getItemIdentifierString();

    return [view, path]() -> FolderItem*
    {
        return view != nullptr ? dynamic_cast<FolderItem*> (view->findItemFromIdentifierString (path)) : nullptr;
    };
}

void FolderItem::writeToTree (juce::ValueTree& tree) const
{
    tree.setProperty (idId, getUniqueName(), nullptr);
    tree.setProperty (idIntId, idInt, nullptr);
    tree.setProperty (nameId, name, nullptr);
    tree.setProperty (contentTypeId, folderContentType, nullptr);

    for (int i = 0; i < getNumSubItems(); ++i)
    {
        auto* item = getSubItem (i);

        if (auto* folder = dynamic_cast<FolderItem*> (item))
        {
            juce::ValueTree child (subFolderType);
            folder->writeToTree (child);
            tree.appendChild (child, nullptr);
        }
        else
        {
            const auto uniqueName = item->getUniqueName();
            juce::ValueTree child (contentTypePrefix + uniqueName);
            child.setProperty (idId, uniqueName, nullptr);
            child.setProperty (contentTypeId, itemContentType, nullptr);
            tree.appendChild (child, nullptr);
        }
    }
}

void FolderItem::readFromTree (const juce::ValueTree& tree, juce::TreeViewItem* lookupRoot)
{
    readFromTree (tree, lookupRoot, 0);
}

void FolderItem::readFromTree (const juce::ValueTree& tree, juce::TreeViewItem* lookupRoot, int depth)
{
    name = tree.getProperty (nameId, "Unknown Folder").toString();

    if (tree.hasProperty (idIntId))
        idInt = (int) tree.getProperty (idIntId);

    // A stored tree is outside input: its folders nest only so deep, and what lies below stays put.
    if (depth >= maxReadDepth)
        return;

    for (const auto& child : tree)
    {
        if (child.getProperty (contentTypeId).toString() == folderContentType)
        {
            if (auto* folder = addSubFolder (child.getProperty (nameId, "Folder").toString()))
                folder->readFromTree (child, lookupRoot, depth + 1);
        }
        else if (auto* item = FolderTree::findItemByUniqueName (lookupRoot, child.getProperty (idId).toString()))
        {
            moveItems ({ item }, -1);
        }
    }
}
