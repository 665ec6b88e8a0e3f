#include "ui/cues/CueListWindow.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"

namespace
{
    const juce::Identifier stateType ("CueListWindowState");
    const juce::Identifier windowStateProperty ("WindowState");
    const juce::Identifier opennessProperty ("CueListOpennessState");
}

CueListWindow::CueListWindow (CueList& list)
    : juce::DocumentWindow (list.getDisplayName(), juce::Colour (0xff3b3b3b), juce::DocumentWindow::closeButton),
      cueListManager (list.getManager()),
      cueListUid (list.getUid())
{
    getProperties().set ("window-id", "CueListWindow");
    setResizable (true, false);
    setSize (400, 500);
}

void CueListWindow::closeButtonPressed()
{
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

    // The window shows no cue tree yet, so its openness is stored empty, which a restore ignores.
    juce::ValueTree state (stateType);
    state.setProperty (windowStateProperty, getWindowStateAsString(), nullptr);
    state.setProperty (opennessProperty, juce::String(), nullptr);
    list->setWindowState (state);
}

void CueListWindow::restoreState()
{
    auto* list = findList();

    if (list == nullptr)
        return;

    const auto windowState = list->getWindowState()[windowStateProperty].toString();

    if (windowState.isEmpty() || ! restoreWindowStateFromString (windowState))
        centreWithSize (getWidth(), getHeight());
}
