#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Cue;
class CueEditorArea;
class CueList;
class CueListManager;
class CueListStatusBar;
class CueListUi;
class CuelistToolbar;
class DataModule;

/**
    The editor of one cue list: the toolbar of cue types, the cue tree, a resizer bar, the inspector of
    the selected cue and the status bar. In show mode only the tree and the status bar show. It is the
    container in which toolbar items and rows are dragged. Message thread only.
*/
class CueListComponent  : public juce::Component,
                          public juce::DragAndDropContainer,
                          public juce::ChangeListener
{
public:
    CueListComponent (CueListManager&, DataModule&);
    ~CueListComponent() override;

    /** Shows another list, or none; the list is held weakly. */
    void setCueList (CueList*);
    CueList* getCueList() const;

    CueListUi& getTree() noexcept                            { return *tree; }
    CueEditorArea& getEditorArea() noexcept                  { return *editorArea; }

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Retitles the hosting cue list window and applies the list's show mode when it changed. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    juce::WeakReference<Cue> cueList;   // always a list; the framework's weak references follow the base class
    juce::StretchableLayoutManager layout;
    std::unique_ptr<juce::StretchableLayoutResizerBar> resizerBar;
    bool showMode = false;

    std::unique_ptr<CuelistToolbar> toolbar;
    std::unique_ptr<CueEditorArea> editorArea;
    std::unique_ptr<CueListUi> tree;
    std::unique_ptr<CueListStatusBar> statusBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListComponent)
};
