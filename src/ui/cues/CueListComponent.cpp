/*
 * Creates the panes of a cue list editor and connects them. The tree reports selections to the
 * inspector pane, and the list's change messages arrive in changeListenerCallback, which passes a
 * changed show mode on to the panes. setCueList moves the change registration from the old list to
 * the new one. The status bar refers to the tree, so the tree is made before it and destroyed
 * after it.
 */
#include "ui/cues/CueListComponent.h"
#include "cues/CueList.h"
#include "ui/cues/CueEditorArea.h"
#include "ui/cues/CueEditorContentBase.h"
#include "ui/cues/CueListStatusBar.h"
#include "ui/cues/CueListUi.h"
#include "ui/cues/CueListWindow.h"
#include "ui/cues/CuelistToolbar.h"

CueListComponent::CueListComponent (CueListManager& manager, DataModule& dataModule)
{
    toolbar = std::make_unique<CuelistToolbar>();
    toolbar->setName ("toolBar");
    addAndMakeVisible (*toolbar);

    editorArea = std::make_unique<CueEditorArea> (dataModule);
    editorArea->setName ("cueEditorArea");
    addAndMakeVisible (*editorArea);

    tree = std::make_unique<CueListUi>();
    tree->setName ("cueListUiComp");
    addAndMakeVisible (*tree);

    statusBar = std::make_unique<CueListStatusBar> (*tree, manager, dataModule);
    statusBar->setName ("statusBar");
    statusBar->setSize (600, 32);
    statusBar->changeListenerCallback (nullptr);
    addAndMakeVisible (*statusBar);

    resizerBar = std::make_unique<juce::StretchableLayoutResizerBar> (&layout, 1, false);
    addAndMakeVisible (*resizerBar);

    // Negative values are shares of the space: tree 70 %, inspector 30 %, with a fixed bar of 6
    // between. At the initial height of 750 the three divide 690, so the tree asks for 483.
    layout.setItemLayout (0, 200, 1000, -0.7);
    layout.setItemLayout (1, 6, 6, 6);
    layout.setItemLayout (2, 200, 4000, -0.3);

    tree->addListener (editorArea.get());
    CueEditorContentBase::setTestIdsFromNames (*this);
    // Needs the tree and the status bar to exist; setSize comes last because resized uses all the
    // panes.
    setCueList (nullptr);
    setSize (600, 750);
}

CueListComponent::~CueListComponent()
{
    if (auto* list = getCueList())
        list->removeChangeListener (this);

    // The status bar and the inspector hold on to the tree; they go first.
    statusBar.reset();
    tree->removeListener (editorArea.get());
    tree.reset();
    editorArea.reset();
    toolbar.reset();
    resizerBar.reset();
}

CueList* CueListComponent::getCueList() const
{
    // The cast holds because setCueList, which takes a CueList, is the only place that assigns the
    // reference.
    return static_cast<CueList*> (cueList.get());
}

void CueListComponent::setCueList (CueList* newList)
{
    if (auto* old = getCueList())
        old->removeChangeListener (this);

    cueList = newList;

    if (newList != nullptr)
        newList->addChangeListener (this);

    tree->setCueList (newList);
    tree->setColour (juce::TreeView::dragAndDropIndicatorColourId, juce::Colour (0xff00ff00));
    tree->addListener (editorArea.get());

    statusBar->changeListenerCallback (nullptr);
    // Applies the new list's title and show mode now instead of at its next change message;
    // without a list it returns early and the last mode stays.
    changeListenerCallback (nullptr);
}

void CueListComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void CueListComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    toolbar->setBounds (0, 0, w, 30);
    statusBar->setBounds (0, h - 31, w, 30);

    // The positions here must match the item indices given to setItemLayout and the index 1 given
    // to the resizer bar.
    juce::Component* parts[] = { tree.get(), resizerBar.get(), editorArea.get() };
    layout.layOutComponents (parts, 3, 0, 30, w, h - 60, true, true);

    // Overrides the split just made: with the toolbar hidden, the tree takes everything above the
    // status bar.
    if (! toolbar->isVisible())
        tree->setBounds (0, 0, w, h - 30);
}

void CueListComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* list = getCueList();

    if (list == nullptr)
        return;

    if (auto* window = dynamic_cast<CueListWindow*> (getTopLevelComponent()))
        window->setName (list->getDisplayName());

    // Most messages concern other edits; only a switch of mode needs a new layout.
    if (list->isShowMode() == showMode)
        return;

    showMode = list->isShowMode();
    tree->setShowMode (showMode);
    toolbar->setVisible (! showMode);
    editorArea->setVisible (! showMode);
    statusBar->changeListenerCallback (source);
    resizerBar->setVisible (! showMode);
    // Showing or hiding children does not resize this component, so the layout must be asked for.
    resized();
}
