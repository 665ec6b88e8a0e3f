#include "cues/Cue.h"
#include "cues/CueList.h"
#include "cues/CueMidiTrigger.h"
#include "cues/CueOscTrigger.h"
#include "cues/CueTCTrigger.h"
#include "app/CueIDs.h"

namespace
{
    // The ids of every cue that exists, so that a new cue never takes one: two cues with one id would
    // share their triggers' registrations. Duplicates read from a file are counted, not merged.
    juce::CriticalSection uidLock;
    juce::Array<juce::uint32> uidsInUse;

    // Draws of the clock's form before the random ones: only a file crafted to hold every id of the
    // clock's range could use them all up.
    constexpr int clockDraws = 100;

    juce::uint32 drawCueUid()
    {
        const juce::ScopedLock sl (uidLock);
        return Cue::createUid (juce::Time::currentTimeMillis(), juce::Random::getSystemRandom(),
                               [] (juce::uint32 id) { return uidsInUse.contains (id); });
    }

    void takeUid (juce::uint32 id)
    {
        const juce::ScopedLock sl (uidLock);
        uidsInUse.add (id);
    }

    void releaseUid (juce::uint32 id)
    {
        const juce::ScopedLock sl (uidLock);
        uidsInUse.removeFirstMatchingValue (id);
    }

    template <typename Trigger>
    void writeTrigger (juce::ValueTree& tree, const juce::Identifier& type, const Trigger& trigger)
    {
        // The stored child keeps its place and whatever else it held.
        auto child = tree.getChildWithName (type);

        if (! child.isValid())
        {
            child = juce::ValueTree (type);
            tree.appendChild (child, nullptr);
        }

        trigger.writeToValueTree (child);
    }
}

//==============================================================================
juce::uint32 Cue::createUid (juce::int64 millisecondsSince1970, juce::Random& random, const std::function<bool (juce::uint32)>& isInUse)
{
    constexpr juce::int64 base = 100000;

    const auto draw = [&] (int attempt)
    {
        return attempt < clockDraws ? (juce::uint32) (millisecondsSince1970 + base + random.nextInt ((int) base))
                                    : (juce::uint32) random.nextInt();
    };

    auto id = draw (0);

    for (int attempt = 1; id == 0 || (isInUse != nullptr && isInUse (id)); ++attempt)
        id = draw (attempt);

    return id;
}

//==============================================================================
/** Carries the cue's action from the engine thread to the message thread. Its change messages
    coalesce, so an action not yet delivered is never queued twice. */
class Cue::MessageThreadProxy  : public juce::ChangeBroadcaster,
                                 private juce::ChangeListener
{
public:
    explicit MessageThreadProxy (Cue& c) : cue (c)     { addChangeListener (this); }
    ~MessageThreadProxy() override                     { removeChangeListener (this); }

    /** Engine thread: asks for one step of the run numbered so. */
    void post (CueListManager& m, DataModule& dm, juce::uint32 run)
    {
        manager = &m;
        dataModule = &dm;
        postedRun = run;
        sendChangeMessage();
    }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        cue.performOnMessageThread (*manager.load(), *dataModule.load(), postedRun.load());
    }

    Cue& cue;
    std::atomic<CueListManager*> manager { nullptr };
    std::atomic<DataModule*> dataModule { nullptr };
    std::atomic<juce::uint32> postedRun { 0 };
};

//==============================================================================
Cue::Cue (int type)
    : uid (drawCueUid()), typeId (type)
{
    takeUid (uid);
    midiTrigger = std::make_unique<CueMidiTrigger> (*this);
    oscTrigger = std::make_unique<CueOscTrigger> (*this);
    tcTrigger = std::make_unique<CueTCTrigger> (*this);
    proxy = std::make_unique<MessageThreadProxy> (*this);
}

Cue::~Cue()
{
    masterReference.clear();
    proxy.reset();
    tcTrigger.reset();
    oscTrigger.reset();
    midiTrigger.reset();
    releaseUid (uid);
}

void Cue::setUid (juce::uint32 newUid)
{
    releaseUid (uid);
    uid = newUid;
    takeUid (uid);

    for (CueTrigger* trigger : { (CueTrigger*) midiTrigger.get(), (CueTrigger*) oscTrigger.get(), (CueTrigger*) tcTrigger.get() })
        trigger->setOwnerId (uid);
}

void Cue::setCueNumber (const juce::String& newNumber)
{
    cueNumber = newNumber;
    settingChanged();
}

void Cue::setCueName (const juce::String& newName)
{
    cueName = newName;
    settingChanged();
}

void Cue::updateDefaultName()
{
    setDefaultName ("Generic Cue");
}

void Cue::setDefaultName (const juce::String& newName)
{
    defaultName = newName;
    sendChangeMessage();
}

Cue* Cue::clone() const
{
    return cloneAs<Cue> (*this, typeId);
}

void Cue::copySettingsFrom (const Cue& source)
{
    juce::ValueTree tempTree ("tempTree");
    source.writeToValueTree (tempTree);
    readFromValueTree (tempTree, true);
}

float Cue::getProgress()
{
    const auto duration = getDuration();
    const auto elapsed = actionElapsed.load();

    if (duration > 0 && elapsed > 0 && elapsed < duration)
        return (float) elapsed / (float) duration;

    return 0.0f;
}

bool Cue::needsRepaint()
{
    // The next cue's row is drawn on every poll, and its owed refreshes wait until it is next no more.
    if (isNext)
        return true;

    // Another thread may add refreshes meanwhile; a poll only ever takes one that is there.
    auto owed = repaintCounter.load();

    while (owed > 0)
        if (repaintCounter.compare_exchange_weak (owed, owed - 1))
            return true;

    return false;
}

// The times are kept as given, below 0 as well, as a stored file's times are read: the engine takes a
// wait that is not above 0 for none, and each cue type that fades says what a fade time below 0 does.
void Cue::setPreWait (juce::int64 milliseconds)
{
    preWait = milliseconds;
    settingChanged();
}

void Cue::setPostWait (juce::int64 milliseconds)
{
    postWait = milliseconds;
    settingChanged();
}

void Cue::setFadeTime (juce::int64 milliseconds)
{
    fadeTime = milliseconds;
    settingChanged();
}

void Cue::registerActiveTriggers()
{
    for (CueTrigger* trigger : { (CueTrigger*) midiTrigger.get(), (CueTrigger*) oscTrigger.get(), (CueTrigger*) tcTrigger.get() })
        if (trigger->isActive())
            trigger->setActive (true);
}

CueGroup* Cue::getTopGroup() const noexcept
{
    auto* top = parent;

    while (top != nullptr && top->getParent() != nullptr)
        top = top->getParent();

    return top;
}

CueList* Cue::findList()
{
    auto* top = getTopGroup();
    return dynamic_cast<CueList*> (top != nullptr ? static_cast<Cue*> (top) : this);
}

void Cue::announceEdit()
{
    // A cue's own change message also marks runs and the next cue, which are no edits of the project.
    // A list has no parent: its own edits count too.
    if (auto* list = findList())
        list->announceContentsEdited();
}

//==============================================================================
void Cue::start (DataModule&)
{
    resetToStarted();
    running = true;
}

void Cue::resetRun (bool isStarting)
{
    preWaitElapsed = preWaitStart = postWaitElapsed = postWaitStart = 0;
    preWaitStarted = postWaitStarted = false;
    actionElapsed = 0;
    engineTaken = false;
    running = isStarting;
    done = ! isStarting;
    begun = false;
    ++runNumber;
    interrupted = false;
    repaintCounter = 1;
}

void Cue::resetToStarted()
{
    resetRun (true);
}

void Cue::stop()
{
    resetRun (false);
}

bool Cue::perform (CueListManager&, DataModule&)
{
    ++repaintCounter;
    return true;
}

void Cue::performOnMessageThread (CueListManager& manager, DataModule& dataModule, juce::uint32 postedRun)
{
    // A stop or a new GO may have come between the post and its delivery: a step posted by an earlier
    // run must not cut the new run's pre-wait short.
    if (! running || done || postedRun != runNumber.load())
        return;

    busy = true;

    if (! begun)
    {
        begun = true;
        begin (dataModule);
    }

    done = perform (manager, dataModule);
    busy = false;
}

void Cue::tick (CueListManager& manager, DataModule& dataModule)
{
    // Engine thread: no waiting for the message thread; the action only gets posted.
    if (busy)
        return;

    if (interrupted)
    {
        running = false;
        repaintCounter = 5;
    }

    engineTaken = true;
    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (preWait > 0 && (double) preWait > preWaitElapsed)
    {
        if (! preWaitStarted)
        {
            preWaitStart = now;
            preWaitStarted = true;
        }

        preWaitElapsed = now - preWaitStart;
        running = true;
        repaintCounter = 5;
        return;
    }

    if (done)
    {
        running = false;

        if (postWait > 0)
        {
            if (! postWaitStarted)
            {
                postWaitStart = now;
                postWaitStarted = true;
            }

            if ((double) postWait > postWaitElapsed)
            {
                postWaitElapsed = now - postWaitStart;
                running = true;
            }
        }

        repaintCounter = 5;
        return;
    }

    proxy->post (manager, dataModule, runNumber.load());
}

//==============================================================================
void Cue::setNextMark (bool shouldBeNext)
{
    isNext = shouldBeNext;
    repaintCounter = 1;
    sendChangeMessage();
}

void Cue::setCurrentMark (bool shouldBeCurrent)
{
    isCurrent = shouldBeCurrent;
    sendChangeMessage();
}

void Cue::writeToValueTree (juce::ValueTree& tree) const
{
    for (int i = 0; i < readTree.getNumProperties(); ++i)
    {
        const auto name = readTree.getPropertyName (i);
        tree.setProperty (name, readTree[name], nullptr);
    }

    for (const auto& child : readTree)
        tree.appendChild (child.createCopy(), nullptr);

    tree.setProperty (CueIDs::cueName, cueName, nullptr);
    tree.setProperty (CueIDs::cueNumber, cueNumber, nullptr);
    tree.setProperty (CueIDs::cueTypeId, typeId, nullptr);
    tree.setProperty (CueIDs::cueUid, (juce::int64) uid, nullptr);
    tree.setProperty (CueIDs::cuePostWait, postWait, nullptr);
    tree.setProperty (CueIDs::cuePreWait, preWait, nullptr);
    tree.setProperty (CueIDs::cueFadeTime, fadeTime, nullptr);
    tree.setProperty (CueIDs::defaultName, defaultName, nullptr);

    writeTrigger (tree, CueIDs::midiTrigger, *midiTrigger);
    writeTrigger (tree, CueIDs::oscTrigger, *oscTrigger);
    writeTrigger (tree, CueIDs::tcTrigger, *tcTrigger);
}

void Cue::forgetReadChildren (const juce::Identifier& type)
{
    for (int i = readTree.getNumChildren(); --i >= 0;)
        if (readTree.getChild (i).hasType (type))
            readTree.removeChild (i, nullptr);
}

void Cue::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    readTree = tree.createCopy();
    cueName = tree.getProperty (CueIDs::cueName, cueName).toString();
    cueNumber = tree.getProperty (CueIDs::cueNumber, cueNumber).toString();
    typeId = tree.getProperty (CueIDs::cueTypeId, typeId);

    if (assignNewUid)
    {
        // Drawn while the old id is still taken, so the copy never gets the id of the cue it copies.
        const auto fresh = drawCueUid();
        setUid (fresh);
    }
    else
    {
        setUid ((juce::uint32) (juce::int64) tree.getProperty (CueIDs::cueUid, 0));
    }

    postWait = tree.getProperty (CueIDs::cuePostWait, postWait);
    preWait = tree.getProperty (CueIDs::cuePreWait, preWait);
    fadeTime = tree.getProperty (CueIDs::cueFadeTime, fadeTime);
    defaultName = tree.getProperty (CueIDs::defaultName, juce::String()).toString();

    midiTrigger->readFromValueTree (tree.getChildWithName (CueIDs::midiTrigger));
    oscTrigger->readFromValueTree (tree.getChildWithName (CueIDs::oscTrigger));
    tcTrigger->readFromValueTree (tree.getChildWithName (CueIDs::tcTrigger));
    setUid (uid);
    sendChangeMessage();
}
