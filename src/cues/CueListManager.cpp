#include "cues/CueListManager.h"

CueListManager::CueListManager (DataModule& dm)
    : dataModule (dm)
{
}

CueListManager::~CueListManager() = default;

CueList* CueListManager::addCueList()
{
    auto* list = cueLists.add (new CueList (*this, dataModule));
    list->setCueName ("Cue List " + juce::String (cueLists.size()));

    if (cueLists.size() == 1)
        setListArmed (list, true);

    sendChangeMessage();
    return list;
}

void CueListManager::setListArmed (CueList* list, bool armed)
{
    if (list == nullptr)
        return;

    auto* current = getArmedList();

    if (armed)
    {
        if (current != nullptr && current != list)
            current->setArmedFlag (false);

        armedList = list;
        list->setArmedFlag (true);
    }
    else if (list == current)
    {
        list->setArmedFlag (false);
        armedList = nullptr;
    }

    sendChangeMessage();
}

void CueListManager::addCueListListener (CueListListener* listener)
{
    listeners.add (listener);
}

void CueListManager::removeCueListListener (CueListListener* listener)
{
    listeners.remove (listener);
}

void CueListManager::callCueListListeners (int changeType, int value)
{
    listeners.call ([=] (CueListListener& l) { l.cueListChanged (changeType, value); });
}
