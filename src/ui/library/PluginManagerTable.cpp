/*
 * Shows one list of plug-ins in a table and carries out the right-click actions on it. The rows
 * are a value tree, built from the known list, its blacklist and the scanner's failed list, then
 * sorted; painting reads only this tree, while menu actions go back from a row to the list it came
 * from. The status stored in a row decides which list that is, so it steers removal as well as the
 * text colour. Actions that change a list go through the type manager or the plug-in list file,
 * and a removal then builds the rows afresh.
 */
#include "ui/library/PluginManagerTable.h"
#include "processors/PluginDatabaseController.h"
#include "processors/PluginListFile.h"
#include "processors/PluginTypeManager.h"
#include "ui/look/ThemeColours.h"

const juce::String PluginManagerTable::statusOk ("OK");
const juce::String PluginManagerTable::statusFailed ("Failed");
const juce::String PluginManagerTable::statusCrashed ("Crashed");
// Shown in place of the stored status and not written into a row: a hidden type's row holds
// statusOk and a separate flag.
const juce::String PluginManagerTable::statusDisabled ("Disabled");

namespace
{
    const juce::Identifier rowsType ("plugins");
    const juce::Identifier rowType ("plugin");

    namespace Row
    {
        const juce::Identifier descriptiveName ("descriptiveName");
        const juce::Identifier pluginFormatName ("pluginFormatName");
        const juce::Identifier manufacturerName ("manufacturerName");
        const juce::Identifier name ("name");
        const juce::Identifier status ("status");
        const juce::Identifier version ("version");
        const juce::Identifier numOutputChannels ("numOutputChannels");
        const juce::Identifier numInputChannels ("numInputChannels");
        const juce::Identifier category ("category");
        const juce::Identifier fileOrIdentifier ("fileOrIdentifier");
        const juce::Identifier idString ("idString");
        const juce::Identifier disabled ("Disabled");
        // Place of the entry among the children of the failed list in the file. Only failed rows
        // carry it, and removal needs it because sorting moves the rows.
        const juce::Identifier listIndex ("listIndex");
    }

    // Used for both the font height and the text's baseline: a row 20 pixels high gets a 14 pixel
    // font with its baseline 14 pixels down.
    constexpr float textHeightRatio = 0.7f;
    constexpr int textIndent = 8;

    const juce::Identifier& getPropertyOfColumn (int columnId)
    {
        // The function returns a reference, so the null identifier for an unknown column has to
        // outlive the call. No row has a property of that name, so such a cell reads as empty
        // text.
        static const juce::Identifier none;

        switch (columnId)
        {
            case PluginManagerTable::nameColumn:     return Row::descriptiveName;
            case PluginManagerTable::statusColumn:   return Row::status;
            case PluginManagerTable::categoryColumn: return Row::category;
            case PluginManagerTable::vendorColumn:   return Row::manufacturerName;
            case PluginManagerTable::formatColumn:   return Row::pluginFormatName;
            case PluginManagerTable::versionColumn:  return Row::version;
            case PluginManagerTable::pathColumn:     return Row::fileOrIdentifier;
            default:                                 return none;
        }
    }

    bool isSortableColumn (int columnId)
    {
        return columnId == PluginManagerTable::nameColumn || columnId == PluginManagerTable::categoryColumn
            || columnId == PluginManagerTable::vendorColumn || columnId == PluginManagerTable::formatColumn;
    }
}

PluginManagerTable::PluginManagerTable (PluginTypeManager& types, int listKind)
    : kind (listKind), typeManager (types), rows (rowsType)
{
    constexpr auto flags = juce::TableHeaderComponent::defaultFlags;
    // Clears just the sortable bit, so a click on the Status or Version heading does not ask for a
    // new order, while resizing, dragging and the other defaults stay.
    constexpr auto unsortable = flags & ~juce::TableHeaderComponent::sortable;
    auto& header = table.getHeader();

    header.addColumn ("Name", nameColumn, 250, 50, 400, flags);

    if (kind == failedList)
    {
        header.addColumn ("Path", pathColumn, 400, 50, 900, flags);
    }
    else
    {
        header.addColumn ("Status", statusColumn, 75, 50, 400, unsortable);
        header.addColumn ("Category", categoryColumn, 100, 50, 400, flags);
        header.addColumn ("Vendor", vendorColumn, 170, 50, 400, flags);
        header.addColumn ("Format", formatColumn, 60, 50, 400, flags);
        header.addColumn ("Version", versionColumn, 100, 50, 400, unsortable);
    }

    table.setModel (this);
    addAndMakeVisible (table);
    table.setMultipleSelectionEnabled (true);
    // The list keeps a plain pointer to this table, which the destructor takes back. The type
    // manager is held by reference, so it must outlive the table.
    typeManager.getKnownPlugins().addChangeListener (this);
    buildTree();
}

PluginManagerTable::~PluginManagerTable()
{
    typeManager.getKnownPlugins().removeChangeListener (this);
    // The table member is destroyed after this body has run, so it must not keep pointing to a
    // model that is already half gone.
    table.setModel (nullptr);
}

//==============================================================================
void PluginManagerTable::buildTree()
{
    // A new tree rather than an emptied one: value trees are counted references, so rows an action
    // has already collected stay readable after the rebuild.
    rows = juce::ValueTree (rowsType);
    auto& known = typeManager.getKnownPlugins();

    if (kind == failedList)
    {
        addFailedPlugins();

        for (auto& entry : known.getBlacklistedFiles())
            addBlacklisted (entry);
    }
    else
    {
        // Both tables share this test. For the active list the right side is false, so types that
        // are not hidden pass; for the disabled list it is true, so only hidden ones do.
        for (const auto& type : known.getTypes())
            if (typeManager.isPluginHidden (type) == (kind == disabledList))
                addKnownType (type);
    }

    sortRows();
}

// The status is statusOk for a hidden type too. Removal and the folder check recognise a known
// type by that value, so storing the disabled text here would make them pass over the row.
void PluginManagerTable::addKnownType (const juce::PluginDescription& type)
{
    rows.appendChild (juce::ValueTree (rowType, {
                          { Row::descriptiveName, type.descriptiveName },
                          { Row::pluginFormatName, type.pluginFormatName },
                          { Row::manufacturerName, type.manufacturerName },
                          { Row::name, type.name },
                          { Row::status, statusOk },
                          { Row::version, type.version },
                          { Row::numOutputChannels, type.numOutputChannels },
                          { Row::numInputChannels, type.numInputChannels },
                          { Row::category, type.category },
                          { Row::fileOrIdentifier, type.fileOrIdentifier },
                          { Row::idString, type.createIdentifierString() },
                          { Row::disabled, typeManager.isPluginHidden (type) } }),
                      nullptr);
}

void PluginManagerTable::addFailedPlugins()
{
    // Read afresh: the scanner writes the failed list, the program's copy may be old.
    const auto listFile = PluginTypeManager::openPluginListFile();
    // Parses the stored text into a new element owned here. It is null when the list has not been
    // stored, and then there are no failed rows.
    const auto failed = listFile->getProperties().getXmlValue (PluginListFile::failedPluginListKey);

    if (failed == nullptr)
        return;

    // Counts child elements in file order, the same count removeFailedEntries uses to find them
    // again. With Zeta stored before Alpha, Zeta gets 0 and Alpha 1, though Alpha is shown first.
    int index = 0;

    for (auto* entry : failed->getChildIterator())
    {
        const auto name = entry->getStringAttribute (PluginListFile::nameAttribute);

        rows.appendChild (juce::ValueTree (rowType, {
                              { Row::descriptiveName, name },
                              { Row::name, name },
                              { Row::status, statusFailed },
                              { Row::listIndex, index++ },
                              { Row::fileOrIdentifier, entry->getStringAttribute (PluginListFile::fileAttribute) } }),
                          nullptr);
    }
}

// A blacklist entry is one string, so it serves as name, path and identifier alike.
// removeFromKnownList hands the identifier back to the blacklist, so it must stay exactly the
// string that was read.
void PluginManagerTable::addBlacklisted (const juce::String& entry)
{
    rows.appendChild (juce::ValueTree (rowType, {
                          { Row::descriptiveName, entry },
                          { Row::fileOrIdentifier, entry },
                          { Row::name, entry },
                          { Row::idString, entry },
                          { Row::pluginFormatName, juce::String() },
                          { Row::manufacturerName, juce::String() },
                          { Row::status, statusCrashed } }),
                      nullptr);
}

void PluginManagerTable::sortRows()
{
    // Calls compareElements on this object. The last argument lets rows with equal text change
    // places, so two plug-ins of one vendor have no fixed order between them.
    rows.sort (*this, nullptr, false);
    // Makes the table ask for the row count again. The repaint is still needed, since a new order
    // can leave the count as it was.
    table.updateContent();
    table.repaint();
}

int PluginManagerTable::compareElements (const juce::ValueTree& first, const juce::ValueTree& second) const
{
    // Text that is missing compares as empty and so comes first in forward order. The direction
    // flips the sign: "alpha" against "Beta" is negative, and times -1 it is positive, which puts
    // Beta first.
    const auto& property = getPropertyOfColumn (sortColumnId);
    return first[property].toString().compareIgnoreCase (second[property].toString()) * sortDirection;
}

void PluginManagerTable::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    // Status and version do not order the rows; neither does the path, which takes only the direction.
    if (isSortableColumn (newSortColumnId))
        sortColumnId = newSortColumnId;

    sortDirection = isForwards ? 1 : -1;
    sortRows();
}

//==============================================================================
juce::String PluginManagerTable::getCellText (int row, int columnId) const
{
    const auto entry = rows.getChild (row);

    // Failed and blacklisted rows have no such flag. A missing property converts to false, so they
    // show their stored status.
    if (columnId == statusColumn && (bool) entry[Row::disabled])
        return statusDisabled;

    return entry[getPropertyOfColumn (columnId)].toString();
}

juce::Colour PluginManagerTable::getTextColour (int row, bool rowIsSelected) const
{
    // Selection wins over status, so a selected failed or crashed row is black as well.
    if (rowIsSelected)
        return juce::Colours::black;

    const auto status = rows.getChild (row)[Row::status].toString();

    if (status == statusCrashed)
        return themeCrashMagenta;

    return status == statusFailed ? themeWarningPink : themeText;
}

int PluginManagerTable::getNumRows()
{
    return rows.getNumChildren();
}

void PluginManagerTable::paintRowBackground (juce::Graphics& g, int, int width, int height, bool rowIsSelected)
{
    g.fillAll (rowIsSelected ? themeSelection : themeListBackground);
    g.setColour (juce::Colours::black);
    g.drawLine (0.0f, (float) height, (float) width, (float) height);
}

void PluginManagerTable::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (themeSelection);

    // The limits keep the font height above zero even for a row of no height.
    const auto fontHeight = juce::jlimit (0.1f, 10000.0f, (float) height * textHeightRatio);
    g.setFont (juce::Font (fontHeight, rowIsSelected ? juce::Font::bold : juce::Font::plain));
    g.setColour (getTextColour (row, rowIsSelected));

    juce::GlyphArrangement text;
    // Text that is too long is cut and ends in an ellipsis. The indent is taken off the width as
    // well: a 75 pixel column starts its text at 8 and leaves 67 pixels for it.
    text.addCurtailedLineOfText (g.getCurrentFont(), getCellText (row, columnId), (float) textIndent,
                                 (float) height * textHeightRatio, (float) (width - textIndent), true);
    text.draw (g);
}

void PluginManagerTable::resized()
{
    table.setBounds (getLocalBounds());
}

//==============================================================================
void PluginManagerTable::cellClicked (int row, int, const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu())
        return;

    // The menu returns at once and answers later, when the table may have been deleted; the safe
    // pointer is then null. A result of 0 means the menu was closed without a choice, which is why
    // the item ids start at 1.
    createMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                                [safeThis = juce::Component::SafePointer<PluginManagerTable> (this), row] (int result)
                                {
                                    if (safeThis != nullptr && result != 0)
                                        safeThis->performMenuItem (result, row);
                                });
}

juce::PopupMenu PluginManagerTable::createMenu() const
{
    juce::PopupMenu menu;

    // Both texts use the same item id; performMenuItem tells hiding from showing by the kind of
    // table. The failed table gets neither, as its rows are not known types.
    if (kind == activeList)
        menu.addItem (hideOrShowItem, "Disable Selected Plugins");
    else if (kind == disabledList)
        menu.addItem (hideOrShowItem, "Enabled Selected Plugins");

    menu.addItem (removeItem, "Remove Selected Plugins");
    menu.addItem (openFolderItem, "Open Plugin Folder", isOpenFolderEnabled());
    menu.addItem (rescanItem, "Re-Scan Plugin");
    menu.addItem (removeImageItem, "Remove plugin-image");
    return menu;
}

// Returns the rows themselves rather than their numbers, so a caller can change the lists while it
// walks through them. A selected number beyond the last row gives an invalid tree and is left out.
juce::Array<juce::ValueTree> PluginManagerTable::getSelectedRowsFromLast() const
{
    juce::Array<juce::ValueTree> selected;
    const auto selection = table.getSelectedRows();

    for (int i = selection.size(); --i >= 0;)
        if (auto entry = rows.getChild (selection[i]); entry.isValid())
            selected.add (entry);

    return selected;
}

// The first row that gives an answer decides for the whole selection, starting from the last one.
// A known row whose type has since left the list gives none, and the next row is tried.
bool PluginManagerTable::isOpenFolderEnabled() const
{
    for (auto& entry : getSelectedRowsFromLast())
    {
        const auto status = entry[Row::status].toString();

        if (status == statusFailed || status == statusCrashed)
            return true;

        if (status == statusOk)
            if (auto type = typeManager.getKnownPlugins().getTypeForIdentifierString (entry[Row::idString]))
                return juce::File::isAbsolutePath (type->fileOrIdentifier) && juce::File (type->fileOrIdentifier).exists();
    }

    return false;
}

void PluginManagerTable::performMenuItem (int itemId, int clickedRow)
{
    switch (itemId)
    {
        case hideOrShowItem:
            // The second argument is true in the active table, which hides the types, and false in
            // the disabled table, which shows them again.
            for (auto& entry : getSelectedRowsFromLast())
                typeManager.setPluginHidden (entry[Row::idString], kind == activeList);

            // The table remembers its selection as row numbers, which would point to other
            // plug-ins once these rows have moved to the other table.
            table.deselectAllRows();
            break;

        case removeItem:        removeSelected(); break;
        case openFolderItem:    openFolder(); break;
        case rescanItem:        rescan (clickedRow); break;

        case removeImageItem:
            // The image is looked up by vendor and descriptive name, not by identifier, so both
            // must be the texts the row was built with.
            for (auto& entry : getSelectedRowsFromLast())
                PluginDatabaseController::getThumbnailFile (entry[Row::manufacturerName], entry[Row::descriptiveName]).deleteFile();

            break;

        default: break;
    }
}

void PluginManagerTable::removeSelected()
{
    // Places in the failed list are gathered first and removed in one update of the file. Removing
    // them one by one would shift the places held by the rows still to come.
    juce::Array<int> failedEntries;

    for (auto& entry : getSelectedRowsFromLast())
    {
        if (entry[Row::status].toString() == statusFailed)
            failedEntries.addIfNotAlreadyThere (entry[Row::listIndex]);
        else
            removeFromKnownList (entry);
    }

    if (! failedEntries.isEmpty())
        removeFailedEntries (failedEntries);

    table.deselectAllRows();
    buildTree();
}

void PluginManagerTable::removeFromKnownList (const juce::ValueTree& entry)
{
    auto& known = typeManager.getKnownPlugins();
    const auto status = entry[Row::status].toString();

    // Covers hidden types too. The type is looked up again by its identifier, as it may have left
    // the list since the row was built. A failed row matches neither branch and changes nothing
    // here.
    if (status == statusOk)
    {
        if (auto type = known.getTypeForIdentifierString (entry[Row::idString]))
            known.removeType (*type);
    }
    else if (status == statusCrashed)
    {
        known.removeFromBlacklist (entry[Row::idString]);
    }
}

void PluginManagerTable::removeFailedEntries (juce::Array<int> listIndexes)
{
    // The rows are sorted by name, not by their place in the list: the places are removed from the
    // highest down, so that each removal leaves the places still to come as they are.
    listIndexes.sort();

    // Under the file's lock: the scanner may be writing the list at the same time.
    PluginTypeManager::openPluginListFile()->update ([&listIndexes] (juce::PropertySet& values)
    {
        // Reads the list again inside the update, so entries written since the rows were built are
        // kept rather than overwritten.
        auto failed = values.getXmlValue (PluginListFile::failedPluginListKey);

        if (failed == nullptr)
            return;

        // With places 1 and 3, 3 goes first and 1 is still right; the other way round, the entry
        // at 3 would have moved to 2. A place beyond the end gives null and is skipped.
        for (int i = listIndexes.size(); --i >= 0;)
            if (auto* element = failed->getChildElement (listIndexes[i]))
                failed->removeChildElement (element, true);

        // The element is a parsed copy, so the removals count only once it is stored back.
        values.setValue (PluginListFile::failedPluginListKey, failed.get());
    });
}

void PluginManagerTable::openFolder()
{
    const auto selection = table.getSelectedRows();
    const auto path = rows.getChild (selection[0])[Row::fileOrIdentifier].toString();

    if (selection.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).exists())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Path not found",
                                                "Path to plugin does not exist", "OK");
        return;
    }

    const auto folder = juce::File (path).getParentDirectory();

    if (onOpenFolder != nullptr)
        onOpenFolder (folder);
    else
        folder.startAsProcess();
}

void PluginManagerTable::rescan (int clickedRow)
{
    // Works on the row that was clicked, not on the selection. This handle keeps the entry's data
    // alive after the row has left the tree, so the format can still be read for the callback
    // below.
    const auto entry = rows.getChild (clickedRow);

    if (! entry.isValid())
        return;

    const auto file = entry[Row::fileOrIdentifier].toString();
    removeFromKnownList (entry);
    rows.removeChild (entry, nullptr);
    // Needed for a row that is not a crashed one too: juce::KnownPluginList does not scan a file
    // that is on its blacklist.
    typeManager.getKnownPlugins().removeFromBlacklist (file);
    // Taking out one row leaves the others in order, so no new sort is needed, only a new row
    // count.
    table.updateContent();

    if (onRescanRequested != nullptr)
        onRescanRequested (file, entry[Row::pluginFormatName].toString());
}
