#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PluginTypeManager;

/**
    One table of the plug-in manager: the active plug-ins (known types the user has not hidden), the
    disabled ones (hidden), or the failed ones (the scanner's failed list in "Plugins.xml" and the known
    list's blacklist, i.e. plug-ins that crashed the scanner).

    Its right-click menu hides and shows types, removes entries, opens a plug-in's folder, re-scans a
    plug-in and removes plug-in images. The plug-in manager rebuilds the tables on every change of the
    known list. Message thread only.
*/
class PluginManagerTable  : public juce::Component,
                            public juce::TableListBoxModel,
                            public juce::ChangeListener
{
public:
    enum ListKind
    {
        activeList   = 0,
        disabledList = 1,
        failedList   = 2
    };

    enum ColumnIds
    {
        nameColumn     = 1,
        statusColumn   = 2,
        categoryColumn = 3,
        vendorColumn   = 4,
        formatColumn   = 5,
        versionColumn  = 6,
        pathColumn     = 7
    };

    enum MenuItemIds
    {
        removeItem         = 1,
        openFolderItem     = 2,
        rescanItem         = 3,
        removeImageItem    = 4,
        hideOrShowItem     = 10
    };

    /** The row statuses. */
    static const juce::String statusOk, statusFailed, statusCrashed, statusDisabled;

    PluginManagerTable (PluginTypeManager&, int listKind);
    ~PluginManagerTable() override;

    /** Builds the rows afresh from the known list (and, for the failed table, "Plugins.xml"), sorted. */
    void buildTree();

    /** The rows: "plugin" children of a "plugins" tree. */
    const juce::ValueTree& getRows() const noexcept        { return rows; }
    juce::TableListBox& getTable() noexcept                 { return table; }

    /** The text a cell shows. */
    juce::String getCellText (int row, int columnId) const;

    /** The colour a row's text is drawn in. */
    juce::Colour getTextColour (int row, bool rowIsSelected) const;

    /** The right-click menu for the rows selected now. */
    juce::PopupMenu createMenu() const;

    /** Does what the menu item says, for the selected rows or, for a re-scan, the clicked row. */
    void performMenuItem (int itemId, int clickedRow);

    /** Called to scan one plug-in file again (with its format, empty when unknown). The table has
        already taken the entry out of the list. */
    std::function<void (const juce::String& fileOrIdentifier, const juce::String& formatName)> onRescanRequested;

    /** Called instead of opening the system's file browser, when set (tests). */
    std::function<void (const juce::File& folder)> onOpenFolder;

    /** Orders rows by the sort column's text, case ignored, in the sort direction. */
    int compareElements (const juce::ValueTree& first, const juce::ValueTree& second) const;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool rowIsSelected) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    void resized() override;

private:
    void addKnownType (const juce::PluginDescription&);
    void addFailedPlugins();
    void addBlacklisted (const juce::String& fileOrIdentifier);
    void sortRows();

    /** The selected rows, last first. */
    juce::Array<juce::ValueTree> getSelectedRowsFromLast() const;
    bool isOpenFolderEnabled() const;
    void removeSelected();
    /** Takes an active or disabled entry's type, or a crashed entry, out of the known list. */
    void removeFromKnownList (const juce::ValueTree& entry);
    void removeFailedEntries (juce::Array<int> listIndexes);
    void openFolder();
    void rescan (int clickedRow);

    const int kind;
    PluginTypeManager& typeManager;
    juce::TableListBox table;
    int sortColumnId = nameColumn;
    int sortDirection = 1;
    juce::ValueTree rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginManagerTable)
};
