#include "cues/CueListManager.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/AudioCueEngine.h"
#include "engine/AudioCuePlayer.h"

#include <chrono>

CueListManager::CueListManager (DataModule& dm)
    : juce::Thread ("Cue engine"),
      dataModule (dm)
{
    startEngine();
}

CueListManager::~CueListManager()
{
    stopEngine();
    cancelPendingUpdate();

    while (! cueLists.isEmpty())
        cueLists.removeLast();
}

//==============================================================================
CueList* CueListManager::getCueListById (juce::uint32 uid) const
{
    for (auto* list : cueLists)
        if (list->getUid() == uid)
            return list;

    return nullptr;
}

CueList* CueListManager::addCueList()
{
    auto* list = new CueList (*this, dataModule);
    dataModule.getAudioCore().getLtcReader().addListener (list);

    {
        const juce::ScopedLock sl (lock);
        cueLists.add (list);
    }

    list->setCueName ("Cue List " + juce::String (cueLists.size()));

    if (cueLists.size() == 1)
        setListArmed (list, true);

    sendChangeMessage();
    return list;
}

void CueListManager::removeCueList (CueList* list)
{
    if (! cueLists.contains (list))
        return;

    // Told first, so that windows and views drop the list while it still exists.
    callCueListListeners (CueListListener::cueListRemoved, (int) list->getUid());

    {
        const juce::ScopedLock sl (lock);

        // A listener may have removed it already.
        if (! cueLists.contains (list))
            return;

        if (getArmedList() == list)
            armedList = nullptr;

        cueLists.removeObject (list);
    }

    sendChangeMessage();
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
    stopEngine();

    {
        // Lists leave one by one, so that a list's destructor never sees a half-emptied array.
        const juce::ScopedLock sl (lock);

        while (! cueLists.isEmpty())
            cueLists.removeLast();
    }

    activeCue = nullptr;
    callCueListListeners (CueListListener::cueListsCleared, 0);
    sendChangeMessage();

    mscEnabled = false;
    mscDeviceId = 0;

    const juce::ScopedLock sl (lock);
    oscSender.clearDestinations();
}

// The destinations change under the lock: a cue the engine fires reads them in its tick.
void CueListManager::addOscDestination (const juce::String& ip, int port, juce::uint32 uid, const juce::String& name)
{
    {
        const juce::ScopedLock sl (lock);
        oscSender.addDestination (ip, port, uid, name);
    }

    sendChangeMessage();
}

void CueListManager::removeOscDestination (int index)
{
    if (! juce::isPositiveAndBelow (index, oscSender.getDestinations().size()))
        return;

    {
        const juce::ScopedLock sl (lock);
        oscSender.removeDestination (index);
    }

    sendChangeMessage();
}

void CueListManager::editOscDestination (const OscDestination& destination, const juce::String& ip, int port,
                                         const juce::String& name)
{
    bool edited;

    {
        const juce::ScopedLock sl (lock);
        edited = oscSender.editDestination (destination, ip, port, name);
    }

    if (edited)
        sendChangeMessage();
}

//==============================================================================
void CueListManager::goNext (CueList& list)
{
    if (list.getNextCue() == nullptr)
        list.setNextCue (list.getFirstCue());

    if (auto* next = list.getNextCue())
        list.fireCue (next, true);
}

void CueListManager::fireNextCue()
{
    if (auto* list = getArmedList())
        goNext (*list);
}

bool CueListManager::stepNextBack (CueList& list)
{
    auto* next = list.getNextCue();

    if (next == nullptr)
    {
        if (list.getNumChildren() == 0)
            return false;

        list.setNextCue (list.getChild (list.getNumChildren() - 1));
        return true;
    }

    auto* parent = next->getParent();

    if (parent == nullptr)
        return false;

    const auto index = parent->indexOf (next);

    if (index <= 0)
        return false;

    list.setNextCue (parent->getChild (index - 1));
    return true;
}

void CueListManager::firePreviousCue()
{
    // Back over the cue that was fired last, back once more to the one before it, and GO.
    if (auto* list = getArmedList())
        if (stepNextBack (*list) && stepNextBack (*list))
            goNext (*list);
}

void CueListManager::stepUp()
{
    if (auto* list = getArmedList())
        stepNextBack (*list);
}

void CueListManager::stepDown()
{
    auto* list = getArmedList();

    if (list == nullptr)
        return;

    auto* next = list->getNextCue();

    if (next == nullptr)
    {
        if (list->getNumChildren() > 0)
            list->setNextCue (list->getFirstCue());

        return;
    }

    if (auto* parent = next->getParent())
        if (const auto index = parent->indexOf (next); index >= 0 && index < parent->getNumChildren() - 1)
            list->setNextCue (parent->getChild (index + 1));
}

void CueListManager::goToTop()
{
    if (auto* list = getArmedList())
        list->setNextCue (list->getFirstCue());
}

void CueListManager::stopAllCues()
{
    auto& cueEngine = dataModule.getAudioCore().getAudioCueEngine();

    for (int i = 0; i < cueEngine.getNumPlayers(); ++i)
        if (auto* player = cueEngine.getPlayer (i))
            player->halt();

    for (auto* list : cueLists)
        list->stopRunningCues();
}

//==============================================================================
void CueListManager::startEngine()
{
    if (engineRunning)
        return;

    engineRunning = true;
    startThread (juce::Thread::Priority::high);
}

void CueListManager::stopEngine()
{
    if (! engineRunning)
        return;

    // Waits for a tick in progress; the message thread never holds the lock here, so the tick ends.
    signalThreadShouldExit();
    takeUpFiredCues();
    stopThread (-1);
    engineRunning = false;
}

void CueListManager::run()
{
    // The engine thread: it never waits for the message thread. Ticks keep to a 5 ms grid; one that
    // comes a whole period late starts the grid anew rather than catching up with a burst of ticks.
    // A GO brings the next tick forward and starts the grid anew from it, so that an audio cue starts in
    // the block after its GO rather than up to a whole period later.
    using Clock = std::chrono::steady_clock;
    constexpr auto period = std::chrono::milliseconds (enginePeriodMs);
    auto nextTick = Clock::now();

    while (! threadShouldExit())
    {
        tick();

        const auto now = Clock::now();
        nextTick += period;

        if (nextTick <= now)
            nextTick = now + period;

        if (goGiven.waitFor (std::chrono::duration_cast<std::chrono::microseconds> (nextTick - now).count()))
            nextTick = Clock::now();

        // One tick takes up every GO given so far.
        while (goGiven.tryWait()) {}
    }
}

void CueListManager::tick()
{
    if (cueLists.isEmpty())
        return;

    const juce::ScopedLock sl (lock);

    for (int i = 0; i < cueLists.size(); ++i)
        cueLists.getUnchecked (i)->processTick();
}

void CueListManager::queueGo (CueList& list, const juce::WeakReference<Cue>& cue, bool advance)
{
    pushGo ({ list.getUid(), cue, {}, {}, false, advance });
}

void CueListManager::queueShowControlGo (CueList& list, const juce::String& cueNumber, const juce::String& listText, bool advance)
{
    pushGo ({ list.getUid(), {}, cueNumber, listText, true, advance });
}

void CueListManager::pushGo (PendingGo&& go)
{
    {
        const auto scope = pendingGoPositions.write (1);

        if (scope.blockSize1 > 0)
            pendingGos[(size_t) scope.startIndex1] = std::move (go);
    }

    // Only once the write is finished: a message thread that looked at the queue between the
    // announcement and the write would find it empty, and the GO would wait for the next one.
    triggerAsyncUpdate();
}

void CueListManager::handleAsyncUpdate()
{
    while (pendingGoPositions.getNumReady() > 0)
    {
        PendingGo go;

        {
            // Moved out, so the engine's next write into the slot releases nothing of this GO.
            const auto scope = pendingGoPositions.read (1);
            go = std::move (pendingGos[(size_t) scope.startIndex1]);
        }

        // The list or the cue may have gone since the engine decided.
        if (auto* list = getCueListById (go.listUid))
            carryOut (*list, go);
    }
}

void CueListManager::carryOut (CueList& list, const PendingGo& go)
{
    if (! go.showControl)
    {
        auto* cue = go.cue.get();
        auto* root = cue;

        while (root != nullptr && root->getParent() != nullptr)
            root = root->getParent();

        // Only while the trigger's cue still stands in the list.
        if (cue != nullptr && root == &list)
            list.fireCue (cue, go.advance);

        return;
    }

    if (go.listText.isNotEmpty() && go.listText != list.getListNumber())
        return;

    if (auto* cue = list.findCueByNumber (go.cueNumber))
        list.fireCue (cue, go.advance);
    else if (go.cueNumber == "0")
        goNext (list);
}
