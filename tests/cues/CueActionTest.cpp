// The cue factory, clones, cue times as text, and the stored form of the cue types.

#include <gtest/gtest.h>

#include "app/CueIDs.h"
#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "cues/AudioCue.h"
#include "cues/AudioFadeCue.h"
#include "cues/AudioRouteCue.h"
#include "cues/AudioStopCue.h"
#include "cues/CreateCueOfType.h"
#include "cues/CueListManager.h"
#include "cues/CueList.h"
#include "cues/FormatCueTime.h"
#include "cues/GainChangeCue.h"
#include "cues/MidiSendCue.h"
#include "cues/PluginStateCue.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

using namespace velmora::test;

namespace
{
    std::unique_ptr<Cue> make (int type)          { return std::unique_ptr<Cue> (createCueOfType (type)); }

    juce::ValueTree treeOf (const Cue& cue)
    {
        juce::ValueTree tree (CueIDs::vmCue);
        cue.writeToValueTree (tree);
        return tree;
    }

    juce::MemoryBlock bytes (std::initializer_list<juce::uint8> values)
    {
        juce::MemoryBlock block;

        for (auto v : values)
            block.append (&v, 1);

        return block;
    }

    juce::MemoryBlock cueActionBytesOf (const juce::MidiMessage& m)  { return { m.getRawData(), (size_t) m.getRawDataSize() }; }
}

//==============================================================================
// Every number of the type table gives a cue of that type with the table's names; other numbers none.
TEST (CueFactory, EveryTypeOfTheTableWithItsDefaultNames)
{
    struct Case { int type; const char* cueName; const char* defaultName; };

    const Case cases[] = {
        { 0,  "", "" },
        { 16, "Cue", "" },
        { 17, "Plugin Snapshot Action", "" },
        { 18, "", "" },
        { 19, "", "" },
        { 20, "", "Change Plugin Gain" },
        { 21, "", "Change Bypass & On/Off state of plugin" },
        { 22, "Tempo Change Action", "" },
        { 23, "", "Send Midi Data" },
        { 24, "", "Change Midi Routing" },
        { 25, "", "Midi Mute Cue" },
        { 26, "", "Go Next" },
        { 27, "", "" },
        { 28, "", "Recall Workspace" },
        { 29, "", "Recall View Set" },
        { 30, "", "Change Controller Map" },
        { 31, "", "Audio Cue" },
        { 32, "", "Stop Audio Cue" },
        { 33, "", "" },
        { 34, "", "" },
    };

    for (const auto& c : cases)
    {
        auto cue = make (c.type);
        ASSERT_NE (cue, nullptr) << c.type;
        EXPECT_EQ (cue->getTypeId(), c.type);
        EXPECT_EQ (cue->getCueName(), c.cueName) << c.type;
        EXPECT_EQ (cue->getDefaultName(), c.defaultName) << c.type;
        EXPECT_EQ (cue->getFadeTime(), 0);
        EXPECT_EQ (cue->isGroup(), c.type == 16);
        EXPECT_EQ (dynamic_cast<CueAction*> (cue.get()) != nullptr, c.type >= 17) << c.type;
    }

    EXPECT_EQ (dynamic_cast<PluginCueAction&> (*make (20)).getPluginId(), 0u);

    for (int type : { -1, 1, 5, 15, 35, 100 })
        EXPECT_EQ (make (type), nullptr) << type;
}

// Cues made one after the other within the same millisecond still get ids of their own.
TEST (CueFactory, CuesMadeTogetherHaveDistinctIds)
{
    std::vector<std::unique_ptr<Cue>> cues;
    std::set<juce::uint32> ids;

    for (int i = 0; i < 500; ++i)
    {
        cues.push_back (make (20 + i % 14));
        ids.insert (cues.back()->getUid());
    }

    EXPECT_EQ (ids.size(), cues.size());
}

// A cue's id is the wall clock's milliseconds since 1970 plus 100000 plus a random part below 100000,
// kept to its low 32 bits: any of them may be set, the top one too, and a sum that wraps stays small.
// An id another cue has, and 0 (no cue), are drawn again of the same form.
TEST (CueFactory, IdsAreTheClockPlusARandomPartKeptToTheirLow32Bits)
{
    constexpr juce::int64 someDay = 0x19a00000000LL;     // the clock's low 32 bits 0 in late 2025
    constexpr juce::int64 seed = 42;

    const auto randomParts = []
    {
        juce::Random random (seed);
        std::vector<juce::int64> parts;

        for (int i = 0; i < 3; ++i)
            parts.push_back (random.nextInt (100000));

        return parts;
    }();

    const auto formed = [] (juce::int64 clock, juce::int64 part) { return (juce::uint32) (clock + 100000 + part); };

    struct Case { const char* what; juce::int64 clock; std::function<bool (juce::uint32)> isInUse; juce::uint32 expected; };
    const Case cases[] =
    {
        { "the top bit set", someDay + 0x90000000LL, nullptr, formed (someDay + 0x90000000LL, randomParts[0]) },
        { "the sum wrapped", someDay + 0xffffffffLL - 99999, nullptr, formed (someDay + 0xffffffffLL - 99999, randomParts[0]) },
        { "the first draw in use", someDay + 5000, [&] (juce::uint32 id) { return id == formed (someDay + 5000, randomParts[0]); },
          formed (someDay + 5000, randomParts[1]) },
        { "the first draw 0", someDay + 0x100000000LL - 100000 - randomParts[0], nullptr,
          formed (someDay + 0x100000000LL - 100000 - randomParts[0], randomParts[1]) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Random random (seed);
        EXPECT_EQ (Cue::createUid (c.clock, random, c.isInUse), c.expected);
    }

    EXPECT_GE (cases[0].expected, 0x80000000u);
    EXPECT_LT (cases[1].expected, 100000u);

    // A cue made now: its id lies within the clock's range of that moment.
    const auto before = juce::Time::currentTimeMillis();
    const auto cue = make (27);
    const auto after = juce::Time::currentTimeMillis();
    EXPECT_LT (cue->getUid() - (juce::uint32) (before + 100000), (juce::uint32) (after - before + 100000));
}

//==============================================================================
// A clone is of the same class, has the settings of the original and an id no other cue has; the
// clone of a group copies its members, each under a new id.
TEST (CueClone, SameSettingsUnderANewId)
{
    GainChangeCue gain;
    gain.setCueNumber ("4.1");
    gain.setCueName ("Fade out");
    gain.setPreWait (250);
    gain.setPostWait (750);
    gain.setFadeTime (1500);
    gain.setPluginId (123456);
    gain.setTargets (0.5f, 2.0f, true);

    std::unique_ptr<Cue> copy (gain.clone());
    auto* gainCopy = dynamic_cast<GainChangeCue*> (copy.get());
    ASSERT_NE (gainCopy, nullptr);
    EXPECT_NE (copy->getUid(), gain.getUid());
    EXPECT_EQ (copy->getParent(), nullptr);

    // Everything but the id (which the triggers carry too) is the same.
    const auto original = treeOf (gain).toXmlString();
    const auto copied = treeOf (*copy).toXmlString();
    EXPECT_EQ (copied.replace (juce::String (copy->getUid()), juce::String (gain.getUid())), original);
    EXPECT_FALSE (copied.contains (juce::String (gain.getUid())));

    // A type without a class of its own keeps its type and whatever settings it was read with.
    auto tempo = make (22);
    auto stored = treeOf (*tempo);
    stored.setProperty ("Tempo", 96.0, nullptr);
    tempo->readFromValueTree (stored);
    std::unique_ptr<Cue> tempoCopy (tempo->clone());
    EXPECT_EQ (tempoCopy->getTypeId(), 22);
    EXPECT_EQ ((double) treeOf (*tempoCopy)["Tempo"], 96.0);
    EXPECT_NE (tempoCopy->getUid(), tempo->getUid());
}

TEST (CueClone, AGroupsMembersAreCopiedUnderNewIds)
{
    CueGroup group;
    auto* audio = new AudioCue();
    audio->setAudioFileName ("/tmp/x.wav");
    group.insertCue (audio, 0, false);
    auto* nested = new CueGroup();
    group.insertCue (nested, 1, false);
    nested->insertCue (new MidiSendCue(), 0, false);

    std::unique_ptr<Cue> copy (group.clone());
    auto* groupCopy = dynamic_cast<CueGroup*> (copy.get());
    ASSERT_NE (groupCopy, nullptr);
    ASSERT_EQ (groupCopy->getNumChildren(), 2);

    auto* audioCopy = dynamic_cast<AudioCue*> (groupCopy->getChild (0));
    ASSERT_NE (audioCopy, nullptr);
    EXPECT_EQ (audioCopy->getAudioFileName(), "/tmp/x.wav");
    EXPECT_NE (audioCopy->getUid(), audio->getUid());

    auto* nestedCopy = dynamic_cast<CueGroup*> (groupCopy->getChild (1));
    ASSERT_NE (nestedCopy, nullptr);
    ASSERT_EQ (nestedCopy->getNumChildren(), 1);
    EXPECT_NE (dynamic_cast<MidiSendCue*> (nestedCopy->getChild (0)), nullptr);
    EXPECT_NE (nestedCopy->getChild (0)->getUid(), nested->getChild (0)->getUid());
    EXPECT_EQ (group.findCueById (audioCopy->getUid()), nullptr);
}

// Without assignNewUid a tree without an id gives 0; with it the cue draws an id.
TEST (CueClone, ReadingWithOrWithoutANewId)
{
    juce::ValueTree tree (CueIDs::vmCue);
    tree.setProperty (CueIDs::cueName, "x", nullptr);

    Cue kept (0), fresh (0);
    kept.readFromValueTree (tree);
    EXPECT_EQ (kept.getUid(), 0u);

    fresh.readFromValueTree (tree, true);
    EXPECT_NE (fresh.getUid(), 0u);
}

//==============================================================================
TEST (FormatCueTime, MinutesSecondsAndHundredths)
{
    struct Case { juce::int64 ms; const char* text; };

    const Case cases[] = {
        { 0,       "00:00:00" },
        { 1230,    "00:01:23" },
        { 61500,   "01:01:50" },
        { 1010,    "00:01:00" },   // the seconds are taken in single precision: 1.00999999 s
        { 30,      "00:00:02" },
        { 290,     "00:00:28" },
        { 62990,   "01:02:99" },   // 62.9900017 s
        { 3725980, "02:05:97" },   // one hour, two minutes, five seconds and 980 ms: 3725.97998 s
        { 599000,  "09:59:00" },
        { 600000,  "10:00:00" },
        { 3600000, "00:00:00" },   // whole hours are not shown
        { 3661500, "01:01:50" },
        { -5000,   "-00:05:00" },  // a negative time is its size behind a minus sign
        { -61500,  "-01:01:50" },
        { -3725980, "-02:05:97" },
        { -1010,   "-00:01:00" },
        { std::numeric_limits<juce::int64>::min(), "-57:20:00" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatCueTime (c.ms), c.text) << c.ms;
}

//==============================================================================
// The fade time is kept as given, below 0 as well, as the stored cue keeps it; it is the action's
// duration, and each setting sends one change message.
TEST (CueActionBase, FadeTimeIsTheDurationAndOneChange)
{
    CueAction action (27);
    ChangeCounter changes (action);

    for (const juce::int64 ms : { 1500, 0, -200 })
    {
        SCOPED_TRACE (ms);
        action.setFadeTime (ms);

        EXPECT_EQ (action.getDuration(), ms);
        EXPECT_EQ (changes.take(), 1);

        juce::ValueTree stored ("VMCue");
        action.writeToValueTree (stored);
        CueAction read (27);
        read.readFromValueTree (stored);
        EXPECT_EQ (read.getFadeTime(), ms);
    }

    EXPECT_FALSE (action.hasDuration());

    action.updateDefaultName();
    EXPECT_EQ (action.getDefaultName(), "Empty Cue Action");
}

// Progress is elapsed over duration only strictly inside the action; polls use up the refreshes
// owed, but the next cue always repaints.
TEST (CueActionBase, ProgressAndRepaints)
{
    struct Stepping  : public CueAction
    {
        Stepping() : CueAction (27) {}
        void advance (juce::int64 ms)   { actionElapsed += ms; }
        void owe (int n)                { repaintCounter = n; }
        int owed() const                { return repaintCounter; }
    } cue;

    cue.setFadeTime (1000);
    EXPECT_EQ (cue.getProgress(), 0.0f);
    cue.advance (250);
    EXPECT_FLOAT_EQ (cue.getProgress(), 0.25f);
    cue.advance (750);
    EXPECT_EQ (cue.getProgress(), 0.0f) << "at the end";

    cue.owe (2);
    EXPECT_TRUE (cue.needsRepaint());
    EXPECT_TRUE (cue.needsRepaint());
    EXPECT_FALSE (cue.needsRepaint());

    // The next cue asks on every poll without using up what it owes; each change of the mark owes one.
    cue.setNextMark (true);
    cue.owe (2);

    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (cue.needsRepaint());

    EXPECT_EQ (cue.owed(), 2);
    cue.setNextMark (false);
    EXPECT_TRUE (cue.needsRepaint());
    EXPECT_FALSE (cue.needsRepaint());
}

//==============================================================================
// The processor id is kept as an unsigned 32-bit value both ways.
TEST (CueTrees, PluginIdKeepsAllThirtyTwoBits)
{
    juce::ValueTree tree (CueIDs::vmCue);
    tree.setProperty (CueIDs::pluginId, (juce::int64) 4294967295LL, nullptr);

    GainChangeCue cue;
    cue.readFromValueTree (tree);
    EXPECT_EQ (cue.getPluginId(), 0xffffffffu);
    EXPECT_EQ ((juce::int64) treeOf (cue)[CueIDs::pluginId], 4294967295LL);
}

// Values missing from a stored tree take the values of files that did not store them.
TEST (CueTrees, MissingValuesOfTheActionTypes)
{
    juce::ValueTree onlyEnable (CueIDs::vmCue);
    onlyEnable.setProperty (CueIDs::enableProcessing, false, nullptr);
    PluginStateCue state;
    state.readFromValueTree (onlyEnable);
    EXPECT_FALSE (state.getStates().enableProcessing);
    EXPECT_TRUE (state.getStates().bypass);
    EXPECT_TRUE (state.getStates().audioMute);
    EXPECT_TRUE (state.getStates().midiMute);

    GainChangeCue gain;
    EXPECT_EQ (gain.getInputGain(), 0.0f);
    gain.readFromValueTree (juce::ValueTree (CueIDs::vmCue));
    EXPECT_EQ (gain.getInputGain(), 1.0f);
    EXPECT_EQ (gain.getOutputGain(), 1.0f);

    // An audio cue without an out point ends after its stored duration; without levels it keeps its own.
    juce::ValueTree audioTree (CueIDs::vmCue);
    audioTree.setProperty (CueIDs::audioInPoint, 1.5, nullptr);
    audioTree.setProperty (CueIDs::audioOutPoint, 0.0, nullptr);
    audioTree.setProperty (CueIDs::audioFileDuration, 2500, nullptr);
    audioTree.setProperty (CueIDs::audioFileName, "/media/show/intro.flac", nullptr);
    AudioCue audio;
    audio.readFromValueTree (audioTree);
    EXPECT_DOUBLE_EQ (audio.getOutPoint(), 4.0);
    EXPECT_EQ (audio.getAudioFileName(), "/media/show/intro.flac");
    EXPECT_EQ (audio.getLevels()->getMasterLevel(), 1.0);
    EXPECT_EQ (audio.getLevels()->getNumChannels(), 16);
    EXPECT_EQ (audio.getLevels()->getChannelLevel (15), 1.0f);
}

// Writing and reading again gives the same cue, with the nested parts written once.
TEST (CueTrees, RoundTripsWithOneChildEach)
{
    AudioCue audio;
    audio.setAudioFileName ("/media/a.wav");
    audio.setInPoint (0.5);
    audio.setOutPoint (3.25);
    audio.setLooping (true);
    audio.setStopOthers (true);
    audio.getLevels()->setMasterLevel (0.5);
    audio.getLevels()->setChannelLevel (3, 0.25f);

    AudioCue audioRead;
    audioRead.readFromValueTree (treeOf (audio));
    auto again = treeOf (audioRead);
    EXPECT_EQ (again.getNumChildren(), 4) << "three triggers and one level child";
    EXPECT_TRUE (audioRead.isLooping());
    EXPECT_TRUE (audioRead.stopsOthers());
    EXPECT_DOUBLE_EQ (audioRead.getOutPoint(), 3.25);
    EXPECT_EQ (audioRead.getLevels()->getMasterLevel(), 0.5);
    EXPECT_EQ (audioRead.getLevels()->getChannelLevel (3), 0.25f);

    AudioFadeCue fade;
    fade.setTargetCue (77);
    fade.setFadeAndStop (true);
    fade.getLevels()->setChannelLevel (1, 0.0f);
    AudioFadeCue fadeRead;
    fadeRead.readFromValueTree (treeOf (fade));
    EXPECT_EQ (fadeRead.getTargetCue(), 77u);
    EXPECT_TRUE (fadeRead.isFadeAndStop());
    EXPECT_EQ (fadeRead.getLevels()->getChannelLevel (1), 0.0f);
    EXPECT_EQ (fadeRead.getDefaultName(), "Fade Audio Cue");

    AudioRouteCue route;
    route.getAudioPatch().addConnection (100001, 0, 2, 1);
    AudioRouteCue routeRead;
    routeRead.readFromValueTree (treeOf (route));
    EXPECT_TRUE (routeRead.getAudioPatch().containsConnection (100001, 0, 2, 1));
    EXPECT_EQ (treeOf (routeRead).getChildWithName (CueIDs::audioPatch).getNumChildren(),
               treeOf (route).getChildWithName (CueIDs::audioPatch).getNumChildren());
    EXPECT_EQ (treeOf (routeRead).getNumChildren(), 4);
}

//==============================================================================
TEST (MidiSendCueTree, MessagesAsStoredBytes)
{
    MidiSendCue cue;
    EXPECT_EQ (cueActionBytesOf (cue.getMainMessage()), bytes ({ 0xf0, 0xf7 }));

    cue.setMessageFormat (MidiSendCue::patchChange);
    cue.setMainMessage (juce::MidiMessage::controllerEvent (1, 0, 2));
    cue.setExtraMessage (5, juce::MidiMessage::controllerEvent (1, 32, 1));
    cue.setExtraMessage (7, juce::MidiMessage::programChange (1, 9));
    cue.setOutputId (64);

    MidiSendCue read;
    read.readFromValueTree (treeOf (cue));
    EXPECT_EQ (read.getMessageFormat(), 2);
    EXPECT_EQ (read.getOutputId(), 64);
    EXPECT_EQ (cueActionBytesOf (read.getMainMessage()), bytes ({ 0xb0, 0, 2 }));
    ASSERT_EQ (read.getExtraMessages().size(), 2);
    EXPECT_EQ (cueActionBytesOf (read.getExtraMessages()[1]), bytes ({ 0xc0, 9 }));
    EXPECT_EQ (treeOf (read).getChildWithName (CueIDs::extraMessages).getNumProperties(), 2);

    // Replacing at an index in the array keeps the count.
    read.setExtraMessage (0, juce::MidiMessage::programChange (1, 3));
    EXPECT_EQ (read.getExtraMessages().size(), 2);

    // Only the patch change format keeps extra messages.
    read.setMessageFormat (MidiSendCue::patchChange);
    EXPECT_EQ (read.getExtraMessages().size(), 2);
    read.setMessageFormat (MidiSendCue::standardMessage);
    EXPECT_TRUE (read.getExtraMessages().isEmpty());
}

TEST (MidiSendCueTree, ShortOrGappedDataIsReadAsTheFileSays)
{
    juce::ValueTree tree (CueIDs::vmCue);
    tree.setProperty (CueIDs::midiData, bytes ({ 0x90 }), nullptr);
    juce::ValueTree extras (CueIDs::extraMessages);
    extras.setProperty ("Extra0", bytes ({ 0xc0, 1 }), nullptr);
    extras.setProperty ("Extra2", bytes ({ 0xc0, 2 }), nullptr);
    tree.appendChild (extras, nullptr);

    MidiSendCue cue;
    cue.setMainMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    cue.readFromValueTree (tree);

    EXPECT_EQ (cueActionBytesOf (cue.getMainMessage()), bytes ({ 0xf0, 0xf7 })) << "one byte is no message";
    ASSERT_EQ (cue.getExtraMessages().size(), 1) << "only indices 0 and 1 are asked for";
    EXPECT_EQ (cueActionBytesOf (cue.getExtraMessages()[0]), bytes ({ 0xc0, 1 }));

    // A tree without data leaves the main message as it was.
    cue.setMainMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    cue.readFromValueTree (juce::ValueTree (CueIDs::vmCue));
    EXPECT_EQ (cueActionBytesOf (cue.getMainMessage()), bytes ({ 0x90, 60, 100 }));
}

//==============================================================================
// A stop cue is named after its target, found in its list by id.
TEST (AudioStopCueName, FollowsTheTargetsName)
{
    DataModule::Ptr dataModule { new DataModule() };
    auto& list = *dataModule->getCueListManager().addCueList();

    auto* audio = new AudioCue();
    list.insertCue (audio, 0, false);
    auto* stop = new AudioStopCue();
    list.insertCue (stop, 1, false);

    stop->setTargetCue (audio->getUid());
    EXPECT_EQ (stop->getDefaultName(), "Stop Audio Cue") << "the target's default name";

    audio->setCueName ("Thunder");
    stop->updateDefaultName();
    EXPECT_EQ (stop->getDefaultName(), "Stop Thunder");

    stop->setTargetCue (12345);
    EXPECT_EQ (stop->getDefaultName(), "Stop Audio Cue");

    AudioStopCue outside;
    outside.setTargetCue (audio->getUid());
    EXPECT_EQ (outside.getDefaultName(), "Stop Audio Cue") << "in no list";
}
