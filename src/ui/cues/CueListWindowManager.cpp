#include "ui/cues/CueListWindowManager.h"
#include "cues/CueListManager.h"

CueListWindowManager::CueListWindowManager (DataModule& dm, CueListManager& cues)
    : dataModule (dm), cueListManager (cues)
{
    cueListManager.addChangeListener (this);
    cueListManager.addCueListListener (this);
}

CueListWindowManager::~CueListWindowManager()
{
    // The cue list manager belongs to the data module, which the main component keeps until this is gone.
    cueListManager.removeCueListListener (this);
    cueListManager.removeChangeListener (this);
    deleteAllWindows();
}

void CueListWindowManager::showWindowForList (CueList& list)
{
    CueListWindow* window = nullptr;

    for (auto* open : windows)
        if (open->getCueListUid() == list.getUid())
            window = open;

    if (window == nullptr)
    {
        window = windows.add (new CueListWindow (list, dataModule));
        window->onClose = [this] (CueListWindow& w) { closeWindow (&w); };
    }

    // A window already on screen stays where the user put it, behind whatever is in front of it.
    if (window->isVisible())
        return;

    window->restoreState();
    window->setVisible (true);
    sendChangeMessage();
}

void CueListWindowManager::closeWindow (CueListWindow* window)
{
    if (window != nullptr)
        window->saveState();

    if (windows.contains (window))
    {
        windows.removeObject (window);
        sendChangeMessage();
    }
}

void CueListWindowManager::deleteAllWindows()
{
    windows.clear();
}

void CueListWindowManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    for (int i = windows.size(); --i >= 0;)
        if (cueListManager.getCueListById (windows.getUnchecked (i)->getCueListUid()) == nullptr)
            windows.remove (i);
}

void CueListWindowManager::cueListChanged (int changeType, int value)
{
    // Cleared with their project, the lists are gone already: a list of the next project may carry the
    // same id (the same file opened again, or a copy of it), and a window kept for it would show the
    // freed list's place, empty, until closed by hand. So every window goes now, as each goes with its
    // removed list.
    if (changeType == CueListListener::cueListsCleared)
    {
        if (! windows.isEmpty())
        {
            deleteAllWindows();
            sendChangeMessage();
        }

        return;
    }

    if (changeType != CueListListener::cueListRemoved)
        return;

    for (int i = windows.size(); --i >= 0;)
        if (windows.getUnchecked (i)->getCueListUid() == (juce::uint32) value)
            windows.remove (i);
}
