// The program's own real-time worker pool ("GraphThreadMode" "applesilicon") on JACK dummy devices,
// with real-time scheduling allowed and, in a child process without the right to it, refused.

#include "engine/EngineTestProcessor.h"
#include "engine/JackDataModule.h"
#include "support/Subprocess.h"
#include "app/SettingsKeys.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <map>
#include <set>

using namespace velmora::test;
using juce::ThreadPoolJuceSem;

TEST (ThreadPoolJuceSemFrame, IsTheBlockDurationWithinItsLimits)
{
    const std::tuple<int, double, double> cases[] = {
        { 512, 48000.0, 10.667 }, { 16, 192000.0, 0.5 }, { 4096, 44100.0, 40.0 },
        { 256, 48000.0, 5.333 }, { 0, 48000.0, 10.0 }, { 512, 0.0, 10.0 },
    };

    for (auto [blockSize, sampleRate, frameMs] : cases)
        EXPECT_NEAR (ThreadPoolJuceSem::getFrameMs (blockSize, sampleRate), frameMs, 0.0005) << blockSize << " at " << sampleRate;
}

namespace
{
    const juce::String workerName ("GraphProcessingThreads");
    const char* const refusedChildVariable = "VELMORA_REAL_TIME_REFUSED_CHILD";

    /** Processors that each take a while, so that the workers get some of them; notes which workers
        (by the kernel's thread id, which is not soon given again) process them. */
    struct WorkerWitness
    {
        std::atomic<bool> slow { true };
        std::atomic<int> numBlocksOnWorkers { 0 };
        std::atomic<int> numBlocksOnRealTimeWorkers { 0 };
        std::array<std::atomic<pid_t>, 32> workerIds {};

        /** The workers seen since the last call. */
        std::set<pid_t> takeWorkerIds()
        {
            std::set<pid_t> ids;

            for (auto& id : workerIds)
                if (const auto seen = id.exchange (0); seen != 0)
                    ids.insert (seen);

            return ids;
        }

        /** Waits until that many workers have processed nodes; the workers seen. */
        std::set<pid_t> waitForWorkers (size_t count)
        {
            std::set<pid_t> ids;

            for (int i = 0; i < 500 && ids.size() < count; ++i)
            {
                juce::Thread::sleep (10);

                for (auto id : takeWorkerIds())
                    ids.insert (id);
            }

            return ids;
        }

        void noteWorker()
        {
            const auto self = (pid_t) syscall (SYS_gettid);

            for (auto& id : workerIds)
            {
                auto current = id.load();

                if (current == self || (current == 0 && id.compare_exchange_strong (current, self)))
                    return;
            }
        }

        void addProcessors (AudioEngine::Router& router, int count)
        {
            for (int i = 0; i < count; ++i)
            {
                auto processor = std::make_shared<EngineTestProcessor> (2, 2, false, [this] (auto&, auto&)
                {
                    if (auto* thread = juce::Thread::getCurrentThread(); thread != nullptr && thread->getThreadName() == workerName)
                    {
                        ++numBlocksOnWorkers;
                        noteWorker();

                        if (sched_getscheduler (0) != SCHED_OTHER)
                            ++numBlocksOnRealTimeWorkers;
                    }

                    if (slow.load())
                        juce::Thread::sleep (1);
                });

                router.addNode (processor.get(), processor, 100001 + i);
            }

            dispatchMessages();
        }
    };

    /** How often the thread of this process has given up the processor to wait (the kernel's count). */
    long getVoluntarySwitches (pid_t thread)
    {
        const auto status = juce::File ("/proc/self/task/" + juce::String (thread) + "/status").loadFileAsString();
        const auto line = status.fromFirstOccurrenceOf ("voluntary_ctxt_switches:", false, false).upToFirstOccurrenceOf ("\n", false, false);
        return line.trim().isEmpty() ? -1 : (long) line.trim().getLargeIntValue();
    }

    /** True when this thread may create SCHED_RR threads. */
    bool canCreateRealTimeThreads()
    {
        pthread_attr_t attributes;
        pthread_attr_init (&attributes);
        pthread_attr_setinheritsched (&attributes, PTHREAD_EXPLICIT_SCHED);
        pthread_attr_setschedpolicy (&attributes, SCHED_RR);
        sched_param parameters {};
        parameters.sched_priority = sched_get_priority_min (SCHED_RR);
        pthread_attr_setschedparam (&attributes, &parameters);

        pthread_t thread {};
        const auto created = pthread_create (&thread, &attributes, [] (void*) -> void* { return nullptr; }, nullptr) == 0;
        pthread_attr_destroy (&attributes);

        if (created)
            pthread_join (thread, nullptr);

        return created;
    }
}

/** A data module in "applesilicon" mode with two workers, on a JACK device of 512 frames a period. */
class OwnThreadPool  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        appSettings->setValue (SettingsKeys::graphThreadMode, "applesilicon");
        appSettings->setValue ("NumberOfThreads", 2);
        jack.start();
        ASSERT_FALSE (HasFatalFailure());
        ASSERT_NE (pool(), nullptr);
    }

    ThreadPoolJuceSem* pool()       { return jack.core().getProcessingGraph().getOwnPool(); }

    LogCapture log;

    // The processors write to it from the audio and worker threads until the data module is gone,
    // so it must outlive the data module (members end in reverse order).
    WorkerWitness witness;
    JackDataModule jack { { JackTestServer::sampleRate, 512, 2, 2 } };
};

TEST_F (OwnThreadPool, RunsTheGraphOnItsWorkersWhileADeviceIsOpen)
{
    EXPECT_EQ (pool()->getNumThreads(), 2);

    witness.addProcessors (jack.core().getRouter(), 6);
    EXPECT_TRUE (dispatchMessagesUntil ([this] { return witness.numBlocksOnWorkers.load() > 0; }, 20000))
        << "no node was processed on a worker";
    EXPECT_EQ (witness.numBlocksOnRealTimeWorkers.load(), 0) << "real-time workers outrank the audio thread of a server that is not real-time";

    // Threads exist only with a device, and come back when one opens again.
    jack.core().closeAudioDevice();
    jack.core().getProcessingGraph().setNumberOfThreads (3);
    EXPECT_EQ (pool()->getNumThreads(), 0);

    jack.core().restartLastAudioDevice();
    jack.core().sendChangeMessage();
    dispatchMessagesUntil ([this] { return pool()->getNumThreads() == 3; }, 20000);
    EXPECT_EQ (pool()->getNumThreads(), 3);
}

TEST_F (OwnThreadPool, AskingAgainForTheSameNumberOfThreadsKeepsTheRunningWorkers)
{
    witness.addProcessors (jack.core().getRouter(), 6);
    const auto workers = witness.waitForWorkers (2);
    ASSERT_EQ (workers.size(), 2u) << "both workers must process nodes for the test to see them";

    pool()->createThreads (2);
    jack.core().getProcessingGraph().setNumberOfThreads (2);
    witness.takeWorkerIds();
    EXPECT_EQ (witness.waitForWorkers (2), workers) << "the workers were started again";

    // Another number does start new workers, which the test can tell apart.
    jack.core().getProcessingGraph().setNumberOfThreads (3);
    witness.takeWorkerIds();

    const auto restarted = witness.waitForWorkers (3);
    EXPECT_FALSE (restarted.empty());

    for (auto id : restarted)
        EXPECT_EQ (workers.count (id), 0u) << "worker " << id << " outlived a restart";
}

// A worker with nothing to do pauses, yields, and then waits on the semaphore for at most 2 ms: it wakes
// by itself hundreds of times a second, where a worker asleep until signalled stays asleep while the
// graph is too light to signal it.
TEST_F (OwnThreadPool, IdleWorkersWaitAtMostTwoMillisecondsAtATime)
{
    witness.addProcessors (jack.core().getRouter(), 6);
    const auto workers = witness.waitForWorkers (2);
    ASSERT_EQ (workers.size(), 2u) << "both workers must process nodes for the test to find them";

    // Light nodes from now on: nothing for the workers to share.
    witness.slow = false;
    juce::Thread::sleep (200);

    std::map<pid_t, long> before;

    for (auto worker : workers)
        before[worker] = getVoluntarySwitches (worker);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep (1000);

    for (auto worker : workers)
    {
        const auto waits = getVoluntarySwitches (worker) - before[worker];
        const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;

        // 500 a second on a quiet machine; a busy one may run a woken worker late, but not 25 times late.
        EXPECT_GE ((double) waits, elapsedMs / 50.0) << "worker " << worker << " slept through";
        EXPECT_LE ((double) waits, elapsedMs * 2.0) << "worker " << worker << " waited less than half a millisecond at a time";
    }
}

TEST (OwnThreadPoolMode, IsOnlyUsedForApplesilicon)
{
    for (auto [mode, ownPool] : { std::pair ("applesilicon", true), std::pair ("realtime", false), std::pair ("hybrid", false) })
    {
        auto settingsFile = openSettingsFile();
        appSettings = settingsFile.get();
        appSettings->setValue (SettingsKeys::graphThreadMode, mode);

        {
            DataModule::Ptr dataModule (new DataModule());
            AudioCore core (*dataModule);
            auto* pool = core.getProcessingGraph().getOwnPool();
            EXPECT_EQ (pool != nullptr, ownPool) << mode;

            if (pool != nullptr)
                EXPECT_EQ (pool->getNumThreads(), 0) << "no device, no threads";
        }

        appSettings = nullptr;
        settingsFile->getFile().deleteFile();
    }
}

// Run by the test below in a child process that may not use real-time scheduling; skipped otherwise.
TEST_F (OwnThreadPool, RealTimeRefusedChild)
{
    if (std::getenv (refusedChildVariable) == nullptr)
        GTEST_SKIP() << "runs only as the child of OwnThreadPoolRefused";

    ASSERT_FALSE (canCreateRealTimeThreads()) << "the child can still get SCHED_RR";

    const auto refusal = "GraphProcessingThreads: real-time start refused by the OS (frame 10.667 ms), using a normal high-priority worker";
    const auto lines = log.take();
    EXPECT_GE (lines.indexOf (refusal), 0) << lines.joinIntoString ("\n");
    EXPECT_EQ (pool()->getNumThreads(), 2) << "the refused workers run as ordinary threads";

    witness.addProcessors (jack.core().getRouter(), 6);
    EXPECT_TRUE (dispatchMessagesUntil ([this] { return witness.numBlocksOnWorkers.load() > 0; }, 20000))
        << "the ordinary workers still process nodes";
}

TEST (OwnThreadPoolRefused, LogsTheRefusalAndWorksOnWithOrdinaryThreads)
{
    const auto output = juce::File::createTempFile (".log");

    // Without CAP_SYS_NICE (also for a root process) and with no real-time priority allowed.
    Subprocess child;
    Subprocess::Options options;
    options.command = { "setpriv", "--bounding-set", "-sys_nice", "--inh-caps", "-sys_nice",
                        "prlimit", "--rtprio=0", "--",
                        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                        "--gtest_filter=OwnThreadPool.RealTimeRefusedChild" };
    options.environment[refusedChildVariable] = "1";
    options.output = output;
    options.errors = output;

    ASSERT_TRUE (child.start (options)) << child.getError();
    const auto exitCode = child.waitForExit (120000);
    const auto text = output.loadFileAsString();
    output.deleteFile();

    ASSERT_TRUE (exitCode.has_value()) << "the child did not end";
    EXPECT_EQ (*exitCode, 0) << text;
    EXPECT_TRUE (text.contains ("[  PASSED  ] 1 test")) << text;
}
