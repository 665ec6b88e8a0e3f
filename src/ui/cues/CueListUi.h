#pragma once

#include "ui/cues/CueSelectionListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CueList;
class CueListUiItem;

/**
    One cue list as a tree: its groups and cues are the rows (the list is the hidden root). Rows are
    selected (which the selection listeners hear), opened, renamed, removed, fired and set as next, and
    the list is built by dropping cue types, rows of cue list trees, snapshots and audio files onto it.
    A 150 ms poll repaints the rows whose cues ask for it (a running cue's times, which the cue engine
    advances without a message) and keeps the list's next cue in view. It runs whether a list is
    shown or not.

    Message thread only; the cue engine changes the cues' run state, which is only read here.
*/
class CueListUi  : public juce::TreeView,
                   public juce::ChangeListener,
                   public juce::Timer,
                   public juce::KeyListener,
                   private juce::AsyncUpdater
{
public:
    /** The question asked before selected cues are removed. */
    static inline const juce::String deleteQuestion { "Do you want to delete the selected cues?" };

    CueListUi();
    ~CueListUi() override;

    /** Shows another list (or none: the tree is empty and disabled). The tree holds it weakly. */
    void setCueList (CueList*);
    CueList* getCueList() const;

    /** Makes sure the root item shows the list; with rebuild its rows are made anew. */
    void updateRoot (bool rebuild);

    /** The selected rows' cues in the tree's order, without any cue whose group is among them. */
    juce::Array<Cue*> getSelectedCues() const;

    /** Group rows are taller in show mode; every switch closes the top-level rows. */
    void setShowMode (bool showMode);
    bool isShowMode() const noexcept                         { return showMode; }

    void addListener (CueSelectionListener*);
    void removeListener (CueSelectionListener*);

    /** Tells the selection listeners the present selection. */
    void sendSelectionChanged();

    /** A row was selected or deselected, by a click, a key or the framework: the listeners are told
        once the change is complete, so a row chosen with the arrow keys reaches them too. */
    void rowSelectionChanged();

    /** The top-level row that shows the cue or holds it, or the root when the cue is the list. */
    CueListUiItem* findTopLevelItemForCue (const Cue*) const;

    /** Scrolls the top-level row holding the cue into view. */
    void scrollToCue (const Cue*);

    void paint (juce::Graphics&) override;
    bool isInterestedInDragSource (const SourceDetails&) override  { return true; }
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Asks, without waiting, whether to delete the selected cues, and deletes them on "Yes". */
    virtual void deleteSelectedCues();

    void timerCallback() override;

    static constexpr int pollIntervalMs = 150;

    using juce::TreeView::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

private:
    void removeSelectedCues();
    void handleAsyncUpdate() override;

    bool showMode = false;
    juce::ListenerList<CueSelectionListener> selectionListeners;
    juce::WeakReference<Cue> cueList;   // always a list; the framework's weak references follow the base class
    std::unique_ptr<CueListUiItem> rootItem;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CueListUi)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListUi)
};
