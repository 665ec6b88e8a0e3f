#include "cues/CueList.h"
#include "cues/CueListListener.h"
#include "cues/CueListManager.h"
#include "cues/CueMidiTrigger.h"
#include "cues/CueOscTrigger.h"
#include "cues/CueTCTrigger.h"
#include "cues/MidiShowControlMessage.h"
#include "app/DataModule.h"
#include "app/UserDialogs.h"
#include "controllers/GlobalOscController.h"
#include "engine/AudioCore.h"

#include <algorithm>

namespace
{
    const juce::Identifier midiTriggerDeviceIdId ("MidiTriggerDeviceId");
    const juce::Identifier showModeId ("ShowMode");
    const juce::Identifier armedMidiId ("ArmedMidi");
    const juce::Identifier listNumberId ("ListNumber");
    const juce::Identifier oscActiveId ("OscActive");
    const juce::Identifier triggerSetsNextId ("TriggerSetsNext");
    const juce::Identifier oscPortId ("OscPort");
}

CueList::CueList (CueListManager& m, DataModule& dm)
    : manager (m), dataModule (dm)
{
    runningCues.ensureStorageAllocated (64);
    triggers.ensureStorageAllocated (64);
}

CueList::~CueList()
{
    dataModule.getAudioCore().getLtcReader().removeListener (this);
    dataModule.getAudioCore().getMidiHandler().removeInputListener ((int) midiTriggerDeviceId, this);
}

//==============================================================================
void CueList::writeToValueTree (juce::ValueTree& tree) const
{
    CueGroup::writeToValueTree (tree);
    tree.setProperty (midiTriggerDeviceIdId, (juce::int64) midiTriggerDeviceId, nullptr);
    tree.setProperty (showModeId, showMode, nullptr);
    tree.setProperty (armedMidiId, armedMidi.load(), nullptr);
    tree.setProperty (listNumberId, listNumber, nullptr);
    tree.setProperty (oscActiveId, oscActive, nullptr);
    tree.setProperty (triggerSetsNextId, triggerSetsNext, nullptr);
}

void CueList::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    CueGroup::readFromValueTree (tree, assignNewUid);
    setMidiTriggerDevice ((juce::uint32) (juce::int64) tree.getProperty (midiTriggerDeviceIdId, 0));
    showMode = tree.getProperty (showModeId, false);
    armedMidi = (bool) tree.getProperty (armedMidiId, false);
    listNumber = tree.getProperty (listNumberId, juce::String()).toString();
    oscActive = tree.getProperty (oscActiveId, false);
    triggerSetsNext = tree.getProperty (triggerSetsNextId, false);

    // Older files kept the OSC remote's input port with the list that listened to it. Only the setting
    // takes it: a running remote goes on listening where it is until it is switched on again.
    const int oscPort = tree.getProperty (oscPortId, 0);

    if (oscActive && oscPort != 0)
        dataModule.getGlobalOscController().inputPort = oscPort;

    // Never written back: the remote's own setting holds the port from now on, and a list saved with
    // it would set the port back at every open.
    readTree.removeProperty (oscPortId, nullptr);

    Cue::updateDefaultName();
}

void CueList::setOscActive (bool shouldListen)
{
    if (shouldListen && ! oscActive)
        dataModule.getGlobalOscController().setEnabled (true);

    oscActive = shouldListen;
}

void CueList::setMidiTriggerDevice (juce::uint32 deviceId)
{
    auto& midi = dataModule.getAudioCore().getMidiHandler();

    if (deviceId != midiTriggerDeviceId)
    {
        midi.removeInputListener ((int) midiTriggerDeviceId, this);
        midiTriggerDeviceId = deviceId;
    }

    // 0 and noMidiDevice (-1 as a signed id) name no input, and the handler ignores them.
    midi.addInputListener ((int) deviceId, this);
}

void CueList::announceContentsEdited()
{
    manager.sendChangeMessage();
}

void CueList::setArmedFlag (bool isNowArmed)
{
    armed = isNowArmed;
    sendChangeMessage();
}

//==============================================================================
void CueList::fireCue (Cue* cue, bool advance)
{
    // Engine decisions reach here through the manager's queue, never from another thread.
    JUCE_ASSERT_MESSAGE_THREAD

    if (cue == nullptr)
        return;

    if (advance && cue == nextCue.get())
        cue->setNextMark (false);

    {
        // Message thread first, then the manager's lock: the engine never waits for this thread.
        const juce::ScopedLock sl (manager.getLock());
        cue->start (dataModule);

        if (! runningCues.contains (cue))
            runningCues.add (cue);
    }

    manager.takeUpFiredCues();

    setCurrentCue (cue);

    if (advance)
    {
        if (auto* previousNext = nextCue.get())
            previousNext->setNextMark (false);

        nextCue = chooseNextCueAfter (cue);

        if (auto* next = nextCue.get())
            next->setNextMark (true);

        changed = true;
    }

    manager.setActiveCue (cue);
    manager.callCueListListeners (CueListListener::cueFired, (int) cue->getUid());
}

Cue* CueList::chooseNextCueAfter (Cue* fired) const
{
    auto* cue = fired;
    auto* parent = cue->getParent();

    if (auto* group = dynamic_cast<CueGroup*> (cue); group != nullptr && group->isStepMode())
    {
        for (int i = 0; i < group->getNumChildren(); ++i)
            if (group->getChild (i)->isGroup())
                return group->getChild (i);

        return nullptr;
    }

    // After the last member of a group comes the group's following sibling, climbing as far as needed.
    while (parent != nullptr)
    {
        const auto index = parent->indexOf (cue);

        if (index >= 0 && index < parent->getNumChildren() - 1)
            return parent->getChild (index + 1);

        cue = parent;
        parent = cue->getParent();
    }

    return nullptr;
}

void CueList::setNextCue (Cue* cue)
{
    if (auto* previous = nextCue.get())
        previous->setNextMark (false);

    nextCue = cue;

    if (cue != nullptr)
        cue->setNextMark (true);

    if (armed)
        manager.callCueListListeners (CueListListener::nextCueChanged, 0);

    changed = true;
}

void CueList::setCurrentCue (Cue* cue)
{
    if (auto* previous = currentCue.get())
        previous->setCurrentMark (false);

    currentCue = cue;

    if (cue != nullptr)
        cue->setCurrentMark (true);
}

void CueList::stopRunningCues()
{
    const juce::ScopedLock sl (manager.getLock());

    for (auto& cue : runningCues)
        if (auto* c = cue.get())
            c->stop();

    runningCues.clearQuick();
}

void CueList::releaseCue (Cue& cue, bool withTriggers)
{
    const juce::ScopedLock sl (manager.getLock());
    const auto id = cue.getUid();

    runningCues.removeIf ([&cue] (const juce::WeakReference<Cue>& c) { return c.get() == &cue; });

    // Ids are unique, so the owner id names this cue's triggers alone.
    if (withTriggers)
        triggers.removeIf ([id] (CueTrigger* t) { return t->getOwnerId() == id; });

    if (auto* group = dynamic_cast<CueGroup*> (&cue))
        for (int i = 0; i < group->getNumChildren(); ++i)
            releaseCue (*group->getChild (i), withTriggers);
}

int CueList::getNumRunningCues() const
{
    const juce::ScopedLock sl (manager.getLock());
    return runningCues.size();
}

//==============================================================================
void CueList::registerTrigger (CueTrigger* trigger)
{
    const juce::ScopedLock sl (manager.getLock());
    triggers.addIfNotAlreadyThere (trigger);
}

void CueList::unregisterTrigger (CueTrigger* trigger)
{
    const juce::ScopedLock sl (manager.getLock());
    triggers.removeAllInstancesOf (trigger);
}

bool CueList::hasTrigger (const CueTrigger* trigger) const
{
    const juce::ScopedLock sl (manager.getLock());
    return triggers.contains (const_cast<CueTrigger*> (trigger));
}

CueTrigger* CueList::findDuplicateMidiTrigger (const Cue* owner, const juce::MidiMessage& learned) const
{
    for (auto* trigger : triggers)
        if (trigger->getKind() == CueTrigger::midiTrigger && (trigger->getCue() == nullptr || trigger->getCue() != owner)
             && static_cast<CueMidiTrigger*> (trigger)->isSameControlAs (learned))
            return trigger;

    return nullptr;
}

void CueList::checkDuplicateMidiTrigger (const Cue* owner, const juce::MidiMessage& learned) const
{
    auto* duplicate = findDuplicateMidiTrigger (owner, learned);

    if (duplicate == nullptr)
        return;

    auto* other = duplicate->getCue();
    const auto text = other != nullptr ? "This Midi message is already used to midiTrigger cue: " + other->getCueNumber() + " " + other->getDisplayName()
                                       : juce::String ("This Midi message is already used to midiTrigger another cue");

    UserDialogs::getCurrent().showMessage (UserDialogs::Icon::warning, "Duplicate Midi Trigger", text);
}

//==============================================================================
void CueList::handleIncomingMidiMessage (MidiInputDevice*, const juce::MidiMessage& message)
{
    // A device's MIDI thread: only the lock-free queue, which the engine's next tick takes; a full
    // queue drops the message.
    if (armed || ! armedMidi)
        midiQueue.push (message);
}

void CueList::oscMessageReceived (const juce::OSCMessage& message)
{
    handleOscAddress (message.getAddressPattern().toString());
}

void CueList::handleOscAddress (const juce::String& address)
{
    // A fire may change the array (a cue's triggers); the entries present at the start are matched.
    for (int i = 0, n = triggers.size(); i < n && i < triggers.size(); ++i)
        if (auto* trigger = triggers[i]; trigger->getKind() == CueTrigger::oscTrigger
                                          && static_cast<CueOscTrigger*> (trigger)->matches (address))
            fireCue (trigger->getCue(), triggerSetsNext);
}

void CueList::timecodeReceived (const LTCreader::Timecode& tc)
{
    for (int i = 0, n = triggers.size(); i < n && i < triggers.size(); ++i)
        if (auto* trigger = triggers[i]; trigger->getKind() == CueTrigger::timecodeTrigger
                                          && static_cast<CueTCTrigger*> (trigger)->takeFrame (tc.hours, tc.minutes, tc.seconds, tc.frames))
            fireCue (trigger->getCue(), triggerSetsNext);
}

int CueList::getMaxGosPerMessage() const noexcept
{
    // One GO for each MIDI trigger the message might match, and one for MIDI Show Control.
    return 1 + (int) std::count_if (triggers.begin(), triggers.end(),
                                    [] (const CueTrigger* t) { return t->getKind() == CueTrigger::midiTrigger; });
}

void CueList::takeMidiMessage (const juce::MidiMessage& message)
{
    for (auto* trigger : triggers)
        if (trigger->getKind() == CueTrigger::midiTrigger && static_cast<CueMidiTrigger*> (trigger)->matches (message))
            manager.queueGo (*this, trigger->getCueReference(), triggerSetsNext);

    MidiShowControlMessage msc;

    if (! msc.parse (message))
        return;

    manager.setLastShowControlMessage (msc);

    if (! manager.mscEnabled || ! msc.isGoFor (manager.mscDeviceId))
        return;

    // The cues and their numbers change on the message thread, which resolves the GO.
    manager.queueShowControlGo (*this, msc.qNumber, msc.qList, triggerSetsNext);
}

void CueList::processTick()
{
    // Engine thread, under the manager's lock: no waiting for the message thread.
    if (inTick)
        return;

    const juce::ScopedValueSetter<bool> inTickSetter (inTick, true);
    const juce::ScopedLock sl (manager.getLock());

    // A message is taken only while the GOs it may decide fit into the manager's queue: while the
    // message thread lags behind a burst, the rest waits here for a later tick instead of being lost.
    const auto roomNeeded = juce::jmin (getMaxGosPerMessage(), CueListManager::maxQueuedGos);
    juce::MidiMessage message;

    while (midiQueue.getNumWaiting() > 0 && manager.getRoomForGos() >= roomNeeded && midiQueue.pop (message))
        takeMidiMessage (message);

    for (int i = 0; i < runningCues.size();)
    {
        auto* cue = runningCues.getReference (i).get();

        if (cue == nullptr)
        {
            runningCues.remove (i);
            continue;
        }

        cue->tick (manager, dataModule);

        if (cue->isHoldingBack())
            break;

        if (cue->isInRun())
            ++i;
        else
            runningCues.remove (i);
    }
}
