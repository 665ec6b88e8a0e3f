/*
 * Checks when PluginDisposer deletes the plug-ins handed to it: not while the event loop round of
 * the hand-over still runs callbacks, and at the latest when the disposer itself goes. Each fake
 * plug-in writes its number to a vector as it is deleted, so the vector shows how many went and in
 * which order. Two of the tests set a posted message against a descriptor callback that comes
 * later in the same round.
 */
#include <gtest/gtest.h>

#include "processors/FakePlugin.h"
#include "processors/PluginDisposer.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

using containertest::FakePlugin;

namespace
{
    std::unique_ptr<FakePlugin> pluginMarking (std::vector<int>& deleted, int number)
    {
        auto plugin = std::make_unique<FakePlugin>();
        plugin->onDelete = [&deleted, number] { deleted.push_back (number); };
        return plugin;
    }

    // Runs at most 500 rounds of 10 ms, about five seconds. The call after the loop is needed
    // because the condition may come true in the last round, which the loop itself no longer
    // checks.
    bool dispatchUntil (const std::function<bool()>& done)
    {
        for (int round = 0; round < 500 && ! done(); ++round)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return done();
    }

    /** A ready descriptor with a number above any the message queue has, so that in a round its
        callback comes after the queue's messages, as a plug-in editor's descriptor may. */
    struct ReadyDescriptor
    {
        explicit ReadyDescriptor (std::function<void()> onRead)
        {
            // The count of 1 makes the descriptor readable at once, and as nothing reads it, it
            // stays so in later rounds.
            const auto low = ::eventfd (1, EFD_CLOEXEC);
            // Takes the lowest free number from 900 up; the copy keeps the event open when the low
            // one is closed.
            fd = ::fcntl (low, F_DUPFD_CLOEXEC, 900);
            ::close (low);

            juce::LinuxEventLoop::registerFdCallback (fd, [this, cb = std::move (onRead)] (int)
            {
                if (! called)
                    cb();

                called = true;
            });
        }

        ~ReadyDescriptor()
        {
            juce::LinuxEventLoop::unregisterFdCallback (fd);
            ::close (fd);
        }

        int fd = -1;
        bool called = false;
    };
}

TEST (PluginDisposer, APluginHandedOverInARoundOutlivesThatRoundsDescriptorCallbacks)
{
    std::vector<int> deleted;
    PluginDisposer disposer;
    auto plugin = pluginMarking (deleted, 1);
    bool handedOver = false;
    std::optional<bool> aliveInTheSameRound;

    // The message and the descriptor are both ready before the next round gathers its callbacks.
    juce::MessageManager::callAsync ([&]
    {
        disposer.dispose (std::move (plugin));
        handedOver = true;
    });

    // A failed assertion leaves only this lambda; the optional then stays empty, and the
    // comparison below fails too.
    ReadyDescriptor editorDescriptor ([&]
    {
        ASSERT_TRUE (handedOver) << "the descriptor came before the message";
        aliveInTheSameRound = deleted.empty();
    });

    ASSERT_GE (editorDescriptor.fd, 900);
    ASSERT_TRUE (dispatchUntil ([&] { return editorDescriptor.called; }));
    EXPECT_EQ (aliveInTheSameRound, true);

    ASSERT_TRUE (dispatchUntil ([&] { return ! deleted.empty(); })) << "deleted in a later round";
    EXPECT_EQ (deleted, std::vector<int> { 1 });
    EXPECT_EQ (disposer.getNumWaiting(), 0);
}

TEST (PluginDisposer, WhatStillWaitsIsDeletedOldestFirstWhenTheDisposerGoes)
{
    std::vector<int> deleted;

    {
        PluginDisposer disposer;

        for (int i = 1; i <= 3; ++i)
            disposer.dispose (pluginMarking (deleted, i));

        // No round of the event loop runs here, as in a process without one.
        EXPECT_TRUE (deleted.empty());
        EXPECT_EQ (disposer.getNumWaiting(), 3);
    }

    EXPECT_EQ (deleted, (std::vector<int> { 1, 2, 3 }));
}

TEST (PluginDisposer, ADisposerDeletedInTheRoundOfItsCallbackIsNotReachedAfterwards)
{
    std::vector<int> deleted;
    auto disposer = std::make_unique<PluginDisposer>();
    disposer->dispose (pluginMarking (deleted, 1));

    juce::MessageManager::callAsync ([&] { disposer.reset(); });

    ReadyDescriptor later ([] {});
    ASSERT_TRUE (dispatchUntil ([&] { return later.called; }));
    EXPECT_EQ (disposer, nullptr);
    // An empty vector would mean a plug-in never deleted, two entries a second deletion.
    EXPECT_EQ (deleted, std::vector<int> { 1 });
}
