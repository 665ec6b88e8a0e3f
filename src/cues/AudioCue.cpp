#include "cues/AudioCue.h"
#include "app/CueIDs.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/AudioCueEngine.h"
#include "engine/AudioCuePlayer.h"

AudioCue::AudioCue()
    : CueAction (audioCueTypeId)
{
    AudioCue::updateDefaultName();
}

AudioCue::~AudioCue()
{
    if (auto* p = player.get())
    {
        p->removeChangeListener (this);
        p->stop (true);
    }
}

void AudioCue::updateDefaultName()
{
    setDefaultName ("Audio Cue");
}

void AudioCue::setPlaybackDone (bool isDone) noexcept
{
    playbackDone = isDone;

    if (isDone)
        setDone (true);
}

AudioCuePlayer* AudioCue::getPlayer() const noexcept
{
    return player.get();
}

void AudioCue::setPlayer (AudioCuePlayer* newPlayer)
{
    const juce::MessageManagerLock mmLock;

    if (newPlayer == player.get())
        return;

    if (auto* old = player.get())
        old->removeChangeListener (this);

    player = newPlayer;

    if (newPlayer != nullptr)
    {
        newPlayer->setCue (this);
        newPlayer->loadCue();
        newPlayer->addChangeListener (this);
    }
}

void AudioCue::setFileProblem (const juce::String& problem)
{
    if (problem == fileProblem)
        return;

    fileProblem = problem;

    // A cue may have no number: its name tells it apart then.
    if (problem.isNotEmpty())
        juce::Logger::writeToLog ("Audio cue " + (getCueNumber().isNotEmpty() ? getCueNumber() + " " : juce::String())
                                   + getDisplayName().quoted() + ", file " + audioFileName.quoted() + ": " + problem);

    sendChangeMessage();
}

void AudioCue::changeListenerCallback (juce::ChangeBroadcaster*)
{
    sendChangeMessage();
}

//==============================================================================
void AudioCue::setAudioFile (DataModule& dataModule, const juce::String& path)
{
    if (auto* p = player.get(); p != nullptr && p->getCue() == this)
        p->stop (true);

    audioFileName = path;

    auto* p = player.get();
    setPlayer (p != nullptr ? p : dataModule.getAudioCore().getAudioCueEngine().getFreePlayer());

    const auto afterSlash = path.fromLastOccurrenceOf ("/", false, false);
    setCueName (afterSlash.containsChar ('.') ? afterSlash.upToLastOccurrenceOf (".", false, false) : afterSlash);

    getDuration();
    p = player.get();

    if (p != nullptr)
        numFileChannels = p->isLoaded() ? juce::jmax (1, p->getFileChannels()) : 1;

    sendChangeMessage();

    if (p != nullptr)
    {
        // The file was opened only to learn its length and channels. An out point of the last file
        // past this one's end is held to it.
        limitPointsTo (p->getLengthSeconds());
        p->stop (true);
        getDuration();
    }
}

void AudioCue::limitPointsTo (double length) noexcept
{
    // An in point past the end stays as the user stored it: what such a section plays is the player's.
    outPoint = juce::jmin (juce::jmax (0.0, length), outPoint);
}

double AudioCue::getEffectiveOutPoint()
{
    getDuration();
    return outPoint;
}

juce::int64 AudioCue::getDuration()
{
    // A player that cannot read the file knows no length: the stored points are kept then.
    if (auto* p = player.get(); p != nullptr && p->getLengthSeconds() > 0.0)
    {
        const auto length = p->getLengthSeconds();

        if (outPoint == 0.0)
            outPoint = length;

        limitPointsTo (length);
    }

    // A section out of order gives a negative time.
    duration = (juce::int64) ((outPoint - inPoint) * 1000.0);
    return duration;
}

float AudioCue::getProgress()
{
    auto* p = player.get();

    if (p == nullptr)
        return 0.0f;

    const auto section = p->getOutPoint() - p->getInPoint();
    return section > 0.0 ? (float) ((p->getPositionSeconds() - p->getInPoint()) / section) : 0.0f;
}

//==============================================================================
Cue* AudioCue::clone() const
{
    return cloneAs<AudioCue> (*this);
}

void AudioCue::writeToValueTree (juce::ValueTree& tree) const
{
    CueAction::writeToValueTree (tree);
    tree.setProperty (CueIDs::audioFileName, audioFileName, nullptr);
    tree.setProperty (CueIDs::audioFileDuration, duration, nullptr);
    tree.setProperty (CueIDs::audioInPoint, inPoint, nullptr);
    tree.setProperty (CueIDs::audioOutPoint, outPoint, nullptr);
    tree.setProperty (CueIDs::stopOthers, stopOthers, nullptr);
    tree.setProperty (CueIDs::looping, looping, nullptr);

    juce::ValueTree levelsTree (CueIDs::audioCueLevels);
    levels->writeToValueTree (levelsTree);
    tree.appendChild (levelsTree, nullptr);
}

void AudioCue::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    CueAction::readFromValueTree (tree, assignNewUid);
    forgetReadChildren (CueIDs::audioCueLevels);

    const auto path = tree.getProperty (CueIDs::audioFileName, juce::String()).toString();
    audioFileName = path.isEmpty() ? path : juce::File::getCurrentWorkingDirectory().getChildFile (path).getFullPathName();
    duration = tree.getProperty (CueIDs::audioFileDuration, (juce::int64) 0);
    inPoint = tree.getProperty (CueIDs::audioInPoint, 0.0);
    outPoint = tree.getProperty (CueIDs::audioOutPoint, 0.0);

    // Files that stored no out point stored the section's length.
    if (outPoint == 0.0)
        outPoint = inPoint + (double) duration / 1000.0;

    stopOthers = tree.getProperty (CueIDs::stopOthers, false);
    looping = tree.getProperty (CueIDs::looping, false);

    const auto levelsTree = tree.getChildWithName (CueIDs::audioCueLevels);

    if (levelsTree.isValid())
        levels->readFromValueTree (levelsTree);
}

//==============================================================================
void AudioCue::start (DataModule& dataModule)
{
    playbackDone = false;
    CueAction::start (dataModule);
}

void AudioCue::stop()
{
    if (auto* p = player.get())
    {
        p->halt();

        // Back to the section's in point, not to the file's start: the stream then reads ahead what the
        // next GO plays. Put back at the start, it would have to seek to the in point at that GO, and a
        // cue with an in point then missed its first block at about half its GOs.
        if (p->getCue() == this)
            p->rewind();
    }

    CueAction::stop();
}

bool AudioCue::perform (CueListManager&, DataModule& dataModule)
{
    ++repaintCounter;
    auto& engine = dataModule.getAudioCore().getAudioCueEngine();

    // A player that now plays another cue is not waited for: this cue takes one of its own.
    if (auto* p = player.get(); p != nullptr && p->getCue() != this)
        setPlayer (nullptr);

    const auto hadPlayer = player.get() != nullptr;

    if (! hadPlayer)
        setPlayer (engine.getFreePlayer());

    auto* p = player.get();

    if (p == nullptr)
        return true;

    if (! p->isActive() && ! playbackDone)
    {
        if (hadPlayer && p->needsFile())
        {
            // The file could not be opened when the player took the cue (a show drive mounted late, a
            // file copied in afterwards, no file descriptor free), or its reads were given up (the drive
            // pulled and plugged back): each firing tries again.
            p->loadCue();
        }

        if (stopOthers)
            for (int i = 0; i < engine.getNumPlayers(); ++i)
                if (auto* other = engine.getPlayer (i); other != nullptr && other != p)
                    other->halt();

        p->start();
    }

    return ! p->isActive();
}
