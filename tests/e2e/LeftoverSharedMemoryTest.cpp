// A program that ends, however it ends, leaves no System V shared memory behind: a killed program's
// windows' images would otherwise stay in the machine's memory until it restarts.

#include "support/AppDriver.h"
#include "support/LeftoverSharedMemory.h"
#include "support/Subprocess.h"

#include <gtest/gtest.h>

#include <sys/shm.h>

using velmora::test::AppDriver;
using velmora::test::LeftoverSharedMemory;
using velmora::test::Subprocess;

namespace
{
    /** There, and not marked to go once nothing has it attached. */
    bool segmentIsKept (int id)
    {
        shmid_ds info {};
        return ::shmctl (id, IPC_STAT, &info) == 0 && (info.shm_perm.mode & SHM_DEST) == 0;
    }
}

TEST (E2eLeftoverSharedMemory, AKilledProgramsWindowImagesGoWithIt)
{
    AppDriver app;
    app.setExecutable (juce::File (VELMORA_E2E_PROBE));
    ASSERT_TRUE (app.start()) << app.getError();

    const auto pid = (pid_t) app.getProcessId();
    juce::Array<int> images;
    ASSERT_TRUE (app.waitUntil ([&] { images = LeftoverSharedMemory::findSegmentsMadeBy (pid); return ! images.isEmpty(); }))
        << "the probe's window keeps its image in shared memory once it has painted";

    app.kill();

    // The display server may still have them attached: they go when it lets go.
    for (auto id : images)
        EXPECT_FALSE (segmentIsKept (id)) << "segment " << id;
}

TEST (E2eLeftoverSharedMemory, ASegmentLeftByAProgramThatEndedGoesWhenItIsReaped)
{
    // ipcmk makes a segment, prints "Shared memory id: <id>" and ends without removing it.
    juce::TemporaryFile printed;
    Subprocess program;
    Subprocess::Options options;
    options.command = { "ipcmk", "-M", "65536" };
    options.output = printed.getFile();
    ASSERT_TRUE (program.start (options)) << program.getError();
    ASSERT_EQ (program.waitForExit (10000), std::optional<int> (0));

    const auto text = printed.getFile().loadFileAsString();
    ASSERT_TRUE (text.contains ("id:")) << text;
    const auto id = text.fromLastOccurrenceOf (":", false, false).trim().getIntValue();
    EXPECT_FALSE (segmentIsKept (id)) << "segment " << id;
    ::shmctl (id, IPC_RMID, nullptr);
}
