#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class PluginContainer;

/**
    The options menu of one hosted plug-in: rename, replace, duplicate and remove it, show or hide the
    buttons of its window, centre the window, renew its thumbnail, move its settings through files or
    the processor manager's settings clipboard, and mark it as not high-DPI aware.

    The menu names its plug-in by uid and looks it up again for every operation, so a plug-in removed
    while the menu or a dialog is open is simply not found. Nothing waits for the user: the menu and the
    file choosers act when their answers come. Message thread only.

    @code
    PluginOptionsMenu (dataModule, plugin.getUid()).show (clickedComponent);
    @endcode
*/
class PluginOptionsMenu
{
public:
    /** The item ids; the order of the menu is the order of declaration. */
    enum ItemId
    {
        renameItem = 1,
        replaceItem = 5,
        duplicateItem = 6,
        removeItem = 2,
        showButtonsItem = 7,
        centreWindowItem = 9,
        updateThumbnailItem = 14,
        exportSettingsItem = 10,
        importSettingsItem = 11,
        copySettingsItem = 12,
        pasteSettingsItem = 13,
        notHighDpiAwareItem = 15
    };

    PluginOptionsMenu (DataModule&, juce::uint32 pluginUid);

    /** The menu for the plug-in as it is now; empty when the uid names no plug-in. */
    juce::PopupMenu createMenu() const;

    /** Shows the menu at the mouse position and performs the chosen item once the menu closes. */
    void show (juce::Component& clicked);

    /** What an item does; area is the screen area of the clicked component, where "Replace plugin"
        shows the plug-in menu. */
    void perform (int itemId, juce::Rectangle<int> area);

    //==============================================================================
    /** Writes the plug-in's present settings as one "PluginSnapshot" element; false when the plug-in
        is gone or the file cannot be written. */
    bool exportSettings (const juce::File& file) const;

    /** Recalls the settings of a file that exportSettings wrote, chunk included; a file that is not
        such a file changes nothing and gives false. */
    bool importSettings (const juce::File& file) const;

    /** The plug-in's present settings become the settings clipboard. */
    void copySettings() const;

    /** Recalls the clipboard, chunk included; nothing while it is empty. */
    void pasteSettings() const;

    /** Lists the plug-in's type in "NonHighDpiAwarePlugins.xml". */
    void markNotHighDpiAware() const;

private:
    std::shared_ptr<PluginContainer> findPlugin() const;
    void toggleMinimalView() const;
    void centreWindow() const;
    void updateThumbnail() const;
    void exportSettingsWithChooser() const;
    void importSettingsWithChooser() const;

    /** Runs an action on a menu for the same plug-in later, when an answer comes, if the program's
        main component is still there. */
    std::function<void (std::function<void (PluginOptionsMenu&)>)> actLater() const;

    DataModule& dataModule;
    const juce::uint32 uid;
};
