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

void CueListManager::clear()
{
    while (! cueLists.isEmpty())
        cueLists.removeLast();

    activeCue = nullptr;
    callCueListListeners (2, 0);
    sendChangeMessage();

    mscEnabled = false;
    mscDeviceId = 0;

    while (! oscDestinations.isEmpty())
        oscDestinations.removeLast();
}

void CueListManager::addOscDestination (const juce::String& ip, int port, juce::uint32 uid, const juce::String& name)
{
    oscDestinations.add (new OscDestination { ip, port, uid, name });
    sendChangeMessage();
}
