// How long the message thread takes to decide whether the project has unsaved changes (what a close,
// an open, a new project or a quit asks before its question): the project as it would now be written
// compared with what was last saved. The project: 50 chains of 10 in-tree test plug-ins (the VST3 gain
// plug-in, 500 in all), 20 cue lists of 100 cues of five kinds, 20 MIDI controllers of 16 controls and
// 10 global snapshots. No audio device is needed. Goal: a decision under 50 ms. Run by hand on a quiet
// machine:
//   velmora_project_change_bench [rounds]        (default: 50)

#include "BenchSession.h"

#include "app/DataModule.h"
#include "app/ProjectManager.h"
#include "controllers/ControllerManager.h"
#include "controllers/MidiController.h"
#include "cues/AudioCue.h"
#include "cues/AudioRouteCue.h"
#include "cues/CommentCue.h"
#include "cues/CueListManager.h"
#include "cues/GainChangeCue.h"
#include "cues/GlobalSnapshotCue.h"
#include "processors/ChainManager.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/ProcessorManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

constexpr int numChains = 50;
constexpr int chainLength = 10;
constexpr int numCueLists = 20;
constexpr int cuesPerList = 100;
constexpr int numControllers = 20;
constexpr int controlsPerController = 16;
constexpr int numSnapshots = 10;
constexpr double goalMs = 50.0;

void buildProject (DataModule& dataModule, const juce::PluginDescription& type)
{
    auto& processors = dataModule.getProcessorManager();

    for (int c = 0; c < numChains; ++c)
    {
        auto chain = processors.getChainManager().addChain ("Chain " + juce::String (c), false, {}, false, nullptr);

        for (int i = 0; i < chainLength; ++i)
            chain->addProcessor (processors.createPlugin (type, 0, chain.get(), false), -1);
    }

    auto& cues = dataModule.getCueListManager();

    for (int l = 0; l < numCueLists; ++l)
    {
        auto* list = cues.addCueList();
        list->setCueName ("List " + juce::String (l));

        for (int i = 0; i < cuesPerList; ++i)
        {
            Cue* cue = nullptr;

            switch (i % 5)
            {
                case 0:  cue = new AudioCue(); break;
                case 1:  cue = new AudioRouteCue(); break;
                case 2:  cue = new GainChangeCue(); break;
                case 3:  cue = new GlobalSnapshotCue(); break;
                default: cue = new CommentCue(); break;
            }

            cue->setCueName ("Cue " + juce::String (i));
            list->insertCue (cue, i, false);
        }
    }

    auto& controllers = dataModule.getControllerManager();

    for (int c = 0; c < numControllers; ++c)
    {
        auto* controller = controllers.addController (std::make_unique<MidiController> (&dataModule));

        for (int i = 0; i < controlsPerController; ++i)
            controller->addControl (i % 3);
    }

    for (int s = 0; s < numSnapshots; ++s)
    {
        juce::String name ("Snapshot " + juce::String (s));
        dataModule.getGlobalSnapshotList()->addNewSnapshot (name);
    }
}

} // namespace

int main (int argc, char** argv)
{
    const auto rounds = argc > 1 ? std::max (5, std::atoi (argv[1])) : 50;

    BenchSession session;

    if (! session.startWithGainPlugin (false))
        return 1;

    auto& dataModule = session.dataModule;
    const auto& type = session.gainType;
    dataModule->setGlobalSnapshotList (std::make_unique<GlobalSnapshotList> (*dataModule));
    auto& projects = dataModule->getProjectManager();
    projects.resetToEmptyProject();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    buildProject (*dataModule, *type);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

    const auto file = juce::File::createTempFile (ProjectManager::fileExtension);

    if (! projects.writeProjectFile (file, false, false, false))
    {
        std::printf ("the project could not be written\n");
        return 1;
    }

    const auto bytes = file.getSize();
    file.deleteFile();

    // The decisions, alternating with the whole file's tree fingerprinted as a save writes it (what a
    // decision took before the fingerprint got a tree of its own): the ratio holds on a busy machine.
    std::vector<double> millis, wholeTreeMillis;

    for (int round = 0; round < rounds; ++round)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        projects.hasUnsavedChanges();
        millis.push_back (juce::Time::getMillisecondCounterHiRes() - start);

        start = juce::Time::getMillisecondCounterHiRes();
        ProjectFingerprint::of (projects.createProjectTree (false));
        wholeTreeMillis.push_back (juce::Time::getMillisecondCounterHiRes() - start);
    }

    std::sort (millis.begin(), millis.end());
    std::sort (wholeTreeMillis.begin(), wholeTreeMillis.end());
    const auto median = millis[millis.size() / 2];

    std::printf ("%d plug-ins in %d chains, %d cue lists x %d cues, %d controllers, a file of %lld kB; %d decisions: "
                 "median %.2f ms, p95 %.2f ms, worst %.2f ms (goal %.0f ms); the whole file's tree: median %.2f ms\n",
                 numChains * chainLength, numChains, numCueLists, cuesPerList, numControllers, (long long) bytes / 1024,
                 rounds, median, millis[millis.size() * 95 / 100], millis.back(), goalMs,
                 wholeTreeMillis[wholeTreeMillis.size() / 2]);

    projects.resetToEmptyProject();
    return median < goalMs ? 0 : 2;
}
