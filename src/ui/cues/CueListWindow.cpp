#include "ui/cues/CueListWindow.h"
#include "cues/CueList.h"

CueListWindow::CueListWindow (CueList& list)
    : juce::DocumentWindow (list.getDisplayName(), juce::Colour (0xff3b3b3b), juce::DocumentWindow::closeButton),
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
