#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/plugins/PluginHeaderWindow.h"

class PluginWindowManager;

/**
    A named arrangement of plug-in windows: for each plug-in shown in the set, where its window stands,
    how large it was and whether it is open. The plug-in window manager owns the sets and shows the
    windows of its current one; a set is saved as a "ViewSet" tree in projects and as a
    "storedViewSet" tree in workspaces, and view-set cues and workspaces name it by its id.

    Message thread only.
*/
class ViewSet
{
public:
    //==============================================================================
    /**
        One plug-in of a view set: the window's position and size, its hidden flag and, while the
        plug-in is shown, its window. A position of (0, 0) with size 0 x 0 means never placed. The
        item records the moves of its window; the size is recorded but the window always takes the
        size of the plug-in's editor.
    */
    class ViewSetItem  : private juce::ComponentListener
    {
    public:
        ViewSetItem (PluginWindowManager& owner, juce::uint32 processorUid);
        ~ViewSetItem() override;

        /** Opens, places and shows the plug-in's windows, or closes them when hidden. A uid that names
            no plug-in opens nothing. */
        void showWindow();

        /** Takes position, size and hidden flag from a "storedViewSetItem" tree, keeping the present
            values where a property is missing. An entry for another plug-in closes the window, but the
            item keeps its plug-in; a position off every display becomes (100, 100). */
        void readFromValueTree (const juce::ValueTree& entry);

        void writeToValueTree (juce::ValueTree& entry) const;

        /** Stops following the window and deletes it. */
        void closeWindow();

        bool hasWindow() const noexcept                     { return window != nullptr; }

        /** The header window, which owns the plug-in window; null while the windows are closed. */
        PluginHeaderWindow* getWindow() const noexcept      { return window.get(); }

        /** Hands the window over to the item of the same plug-in in another set, without closing it. */
        void moveWindowTo (ViewSetItem& other);

        /** The header window position that centres both windows on the main component (on the main
            display while there is none). */
        juce::Point<int> getCentredPosition() const;

        const juce::uint32 processorUid;
        int x = 0, y = 0, width = 0, height = 0;
        bool hidden = false;

    private:
        void openWindow();
        void takeWindow (std::unique_ptr<PluginHeaderWindow>);
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

        PluginWindowManager& owner;
        bool positioning = false;
        std::unique_ptr<PluginHeaderWindow> window;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewSetItem)
    };

    //==============================================================================
    /** An empty set with a new id from the unique-id generator. */
    explicit ViewSet (PluginWindowManager& owner);
    ~ViewSet();

    int getId() const noexcept                              { return id; }
    void setId (int newId) noexcept                         { id = newId; }

    const juce::String& getName() const noexcept            { return name; }
    void setName (const juce::String& newName)              { name = newName; }

    /** The processor that was selected when another set was recalled; 0 for none. Not saved. */
    juce::uint32 getStoredSelection() const noexcept        { return storedSelection; }
    void setStoredSelection (juce::uint32 uid) noexcept     { storedSelection = uid; }

    /** True after all windows of the set were closed, false after they were shown. Not saved. */
    bool isClosed() const noexcept                          { return closed; }

    int getNumItems() const noexcept                        { return items.size(); }
    ViewSetItem* getItem (int index) const noexcept         { return items[index]; }

    /** The last item of the plug-in, or null. */
    ViewSetItem* findItem (juce::uint32 uid) const noexcept;

    /** The plug-in's item, else a new one appended for it; null when no plug-in has the uid. */
    ViewSetItem* getOrCreateItem (juce::uint32 uid);

    /** Deletes the plug-in's items with their windows. */
    void removeItems (juce::uint32 uid);

    //==============================================================================
    /** Shows the plug-in's window (creating its item when needed), or marks an existing item hidden
        and deletes its window. Hiding creates no item. */
    void setWindowVisible (juce::uint32 uid, bool visible);

    /** Shows or closes every item's window as its hidden flag says. */
    void showAllWindows();

    /** Deletes every open window of the set; the items stay. */
    void closeAllWindows();

    //==============================================================================
    /** Sets "storedViewSetName" and "storedViewSetId" and replaces the tree's children by one
        "storedViewSetItems" child with a "storedViewSetItem" per item, in order. */
    void writeToValueTree (juce::ValueTree& tree) const;

    /** Takes the name, with restoreId the id, and the items from the tree. Each entry goes to the item
        of the plug-in it names, else to a new item for that plug-in; an entry without a plug-in id goes
        to the item at its position. Entries for unknown processors or for chains are skipped, and items
        that no entry names stay as they are. */
    void readFromValueTree (const juce::ValueTree& tree, bool showWindows, bool restoreId);

private:
    PluginWindowManager& owner;
    juce::OwnedArray<ViewSetItem> items;
    juce::String name;
    int id = 0;
    juce::uint32 storedSelection = 0;
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewSet)
};
