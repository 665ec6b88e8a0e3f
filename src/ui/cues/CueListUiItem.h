#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Cue;
class CueList;
class CueListUi;

/**
    A row of the cue list tree: one cue, weakly held, with a row of its own for each member when it is
    a group. It takes the drops onto its row: cue types, rows of cue list trees (moved, or copied with
    Ctrl held), plug-in and global snapshots and audio files.
*/
class CueListUiItem  : public juce::TreeViewItem,
                       public juce::ChangeListener
{
public:
    /** The description of every dragged row. */
    static inline const juce::String dragDescription { "CueListItem" };

    class CueListUiItemContent;

    CueListUiItem();
    ~CueListUiItem() override;

    Cue* getCue() const;

    /** Follows another cue and makes its member rows anew. */
    void setCue (Cue*);

    /** Makes the member rows anew, keeping the tree's open rows and selection. */
    void rebuildSubItems();

    /** Puts a new cue where it was dropped relative to this row, and owns it until then: into this
        group, wrapped into a new group when this is the list and the cue no group, or beside this
        cue. False (the cue deleted) when there is no place for it. */
    bool insertNewCue (Cue* newCue, int index);

    /** Moves or copies the cues into the target group at the index, keeping their order; a cue that
        would go into itself, or has no group, is left alone. */
    void moveOrCopyCues (const juce::Array<Cue*>& cues, Cue* target, int index, bool copy);

    CueListUi* getTree() const;

    /** Whether the cue stands somewhere inside the group. */
    static bool isInside (const Cue* cue, const Cue* group);

    bool mightContainSubItems() override;
    juce::String getUniqueName() const override;
    int getItemHeight() const override;
    std::unique_ptr<juce::Component> createItemComponent() override;
    void itemClicked (const juce::MouseEvent&) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    void itemSelectionChanged (bool) override;
    juce::var getDragSourceDescription() override            { return dragDescription; }
    bool isInterestedInFileDrag (const juce::StringArray&) override   { return true; }
    void filesDropped (const juce::StringArray& files, int insertIndex) override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // The menu's entries.
    enum MenuItem { renameItem = 1, removeItem = 2, setNextItem = 3, expandAllItem = 4, contractAllItem = 5 };

private:
    void repaintRow();
    void showMenu();
    void renameCue();
    void setTopLevelOpenness (bool open);
    static bool hasSelectedRowInside (const juce::TreeViewItem&);

    juce::WeakReference<Cue> cue;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CueListUiItem)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListUiItem)
};
