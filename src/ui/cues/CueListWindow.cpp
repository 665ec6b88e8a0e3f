/*
 * Shows one cue list in a tool window that stays on top, and keeps the window's place and the
 * tree's open rows with the list itself. The list is remembered by its uid and looked up for each
 * save and restore, so the window can outlive it. Both calls then do nothing.
 */
#include "ui/cues/CueListWindow.h"
#include "app/AppGlobals.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "ui/cues/CueListComponent.h"
#include "ui/cues/CueListUi.h"
#include "ui/look/WorkAreaFit.h"

namespace
{
    const juce::Identifier stateType ("CueListWindowState");
    const juce::Identifier windowStateProperty ("WindowState");
    const juce::Identifier opennessProperty ("CueListOpennessState");
}

CueListWindow::CueListWindow (CueList& list, DataModule& dataModule)
    : ToolBoxStyleWindow ("Cue List", juce::Colours::black, juce::DocumentWindow::allButtons),
      cueListManager (list.getManager()),
      cueListUid (list.getUid())
{
    getProperties().set ("window-id", "CueListWindow");
    setAlwaysOnTop (true);
    setMinimumSize (480, 480);
    setConstrainer (this);

    content = new CueListComponent (cueListManager, dataModule);
    // The window owns the content from here on; the member is a plain pointer for reaching the
    // tree.
    setContentOwned (content, true);
    setResizable (true, false);

    if (commandManager != nullptr)
        addKeyListener (commandManager->getKeyMappings());

    content->setCueList (&list);
}

CueListWindow::~CueListWindow()
{
    if (commandManager != nullptr)
        removeKeyListener (commandManager->getKeyMappings());

    // The content and the window's borders use bases of this window that go before the document window.
    clearContentComponent();
    setConstrainer (nullptr);
}

void CueListWindow::closeButtonPressed()
{
    // The window does not close itself; whoever set the callback decides what happens.
    if (onClose != nullptr)
        onClose (*this);
}

CueList* CueListWindow::findList() const
{
    return cueListManager.getCueListById (cueListUid);
}

void CueListWindow::saveState()
{
    auto* list = findList();

    if (list == nullptr)
        return;

    juce::ValueTree state (stateType);
    state.setProperty (windowStateProperty, getWindowStateAsString(), nullptr);

    // The argument stores the scroll position along with the open rows.
    const auto openness = content->getTree().getOpennessState (true);
    state.setProperty (opennessProperty, openness != nullptr ? openness->toString() : juce::String(), nullptr);
    list->setWindowState (state);
}

void CueListWindow::restoreState()
{
    auto* list = findList();

    if (list == nullptr)
        return;

    const auto& state = list->getWindowState();
    const auto windowState = state[windowStateProperty].toString();

    // A first opening, or a stored text that cannot be read, centres the window at its present
    // size.
    if (windowState.isEmpty() || ! restoreWindowStateFromString (windowState))
        centreWithSize (getWidth(), getHeight());

    // The content's size, or one stored on a larger screen, may not fit this one.
    WorkAreaFit::fitOnScreen (*this);

    // Text that is no valid XML gives null, and the tree stays as it is.
    if (const auto openness = juce::parseXML (state[opennessProperty].toString()))
        content->getTree().restoreOpennessState (*openness, true);
}
