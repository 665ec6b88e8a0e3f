#include "support/FocusKeeper.h"
#include "support/Subprocess.h"
#include "support/XvfbServer.h"
#include "SettingsXml.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iostream>

using namespace velmora::test;

namespace
{
    const juce::File scripts (VELMORA_REDUNDANCY_SCRIPTS);
    const juce::String primaryId ("11111111111111111111111111111111"), backupId ("22222222222222222222222222222222");
    const juce::String primaryAddress ("10.231.0.1"), backupAddress ("10.231.0.2"), movedPrimaryAddress ("10.231.0.4");

    bool canMakeNamespaces()
    {
        juce::ChildProcess probe;
        return probe.start (juce::StringArray { "unshare", "-Urn", "true" }) && probe.waitForProcessToFinish (10000)
            && probe.getExitCode() == 0;
    }

    bool waitFor (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;

            juce::Thread::sleep (50);
        }

        return true;
    }

    /** Three machines on one bridge, each in a network namespace of its own with a default route:
        a at 10.231.0.1, b at .2, c at .3. Nothing of it reaches any other network. */
    struct Network
    {
        bool start()
        {
            Subprocess::Options options;
            options.command = { "unshare", "-Urn", "sh", scripts.getChildFile ("make-network.sh").getFullPathName(),
                                folder.getFullPathName(), "a", "b", "c" };
            options.errors = folder.getChildFile ("network.log");
            return hub.start (options) && waitFor ([this] { return folder.getChildFile ("ready").exists(); }, 20000);
        }

        /** The command prefix that runs a program on machine name. */
        juce::StringArray enter (const juce::String& name) const
        {
            const auto pid = folder.getChildFile ("pid-" + name).loadFileAsString().trim();
            return { "nsenter", "-t", pid, "-U", "-n", "--preserve-credentials" };
        }

        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("velmora-redundancy-", "");
        Subprocess hub;

        Network()   { folder.createDirectory(); }

        ~Network()
        {
            hub.kill();
            // Not juce::File::deleteRecursively, which leaves the programs' single-instance sockets behind.
            std::error_code ignored;
            std::filesystem::remove_all (folder.getFullPathName().toStdString(), ignored);
        }
    };

    /** The program on one machine, with its own HOME, display, peer id and redundancy settings. */
    struct Machine
    {
        bool start (const Network& network, const juce::String& name, const juce::String& id, int role,
                    const juce::String& partnerId, const juce::String& partnerName)
        {
            home = network.folder.getChildFile ("home-" + name);
            const auto support = home.getChildFile (".config/tarnwick/Velmora 2");
            support.createDirectory();
            support.getChildFile ("peer-id.txt").replaceWithText (id + "\n");
            SettingsXml::write (support.getChildFile ("settings.xml"),
                                { { "red_enable", "1" }, { "red_role", juce::String (role) },
                                  { "red_backupid", partnerId }, { "red_backupdevice", partnerName } });

            if (! xvfb.start (home.getChildFile ("xvfb.log")) || ! focusKeeper.start (xvfb.getDisplay()))
                return false;

            Subprocess::Options options;
            options.command = network.enter (name);
            options.command.add (VELMORA_EXECUTABLE);
            options.environment["HOME"] = home.getFullPathName();
            options.environment["DISPLAY"] = xvfb.getDisplay();

            for (auto variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
                options.environment[variable] = std::nullopt;

            options.output = home.getChildFile ("velmora-stdout.log");
            options.errors = home.getChildFile ("velmora-stderr.log");
            return program.start (options);
        }

        juce::File home;
        XvfbServer xvfb;
        FocusKeeper focusKeeper;
        Subprocess program;
    };

    /** What the listening machine heard: one identity message. */
    struct Heard
    {
        juce::int64 timeMs;
        juce::String address, id;
        int statusCode;
    };

    std::vector<Heard> identitiesHeard (const juce::File& log)
    {
        std::vector<Heard> heard;
        juce::StringArray lines;
        lines.addLines (log.loadFileAsString());

        for (auto& line : lines)
        {
            const auto fields = juce::StringArray::fromTokens (line, " ", {});

            if (fields.size() == 5 && fields[3] == "idMessage")
                heard.push_back ({ fields[0].getLargeIntValue(), fields[1], fields[2], fields[4].getIntValue() });
        }

        return heard;
    }

    std::optional<Heard> lastFrom (const std::vector<Heard>& heard, const juce::String& id)
    {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->id == id)
                return *it;

        return std::nullopt;
    }
}

TEST (RedundancyNetwork, ABackupMirrorsItsPrimaryIgnoresAStrangerFollowsItToANewAddressAndTakesOverWhenItDies)
{
    if (! canMakeNamespaces())
        GTEST_SKIP() << "unshare -Urn is not allowed here";

    Network network;
    ASSERT_TRUE (network.start()) << network.folder.getChildFile ("network.log").loadFileAsString();

    const auto heardLog = network.folder.getChildFile ("heard.log");
    Subprocess observer;
    Subprocess::Options listen;
    listen.command = network.enter ("c");
    listen.command.addArray ({ "python3", scripts.getChildFile ("observer.py").getFullPathName(), heardLog.getFullPathName() });
    ASSERT_TRUE (observer.start (listen));

    Machine backup, primary;
    ASSERT_TRUE (backup.start (network, "b", backupId, 2, primaryId, "primary")) << backup.program.getError();
    ASSERT_TRUE (primary.start (network, "a", primaryId, 1, backupId, "backup")) << primary.program.getError();

    auto backupShows = [&heardLog] (int code) {
        const auto last = lastFrom (identitiesHeard (heardLog), backupId);
        return last.has_value() && last->statusCode == code;
    };

    // The backup announces "Backup Syncing" only once it is connected and has applied the project.
    ASSERT_TRUE (waitFor ([&] { return backupShows (3); }, 90000))
        << heardLog.loadFileAsString().getLastCharacters (2000)
        << backup.home.getChildFile ("velmora-stderr.log").loadFileAsString().getLastCharacters (2000);

    // A stranger speaks in the primary's name and its own, and knocks on the mirroring port.
    juce::ChildProcess stranger;
    auto strangerCommand = network.enter ("c");
    strangerCommand.addArray ({ "python3", scripts.getChildFile ("stranger.py").getFullPathName(),
                                primaryId, primaryAddress, backupAddress });
    ASSERT_TRUE (stranger.start (strangerCommand));
    const auto strangerSaid = stranger.readAllProcessOutput();
    EXPECT_TRUE (strangerSaid.contains ("mirror-bytes 0")) << strangerSaid;

    // Three identity messages later the backup is still syncing from its primary.
    const auto heardBefore = (int) identitiesHeard (heardLog).size();
    auto backupMessagesSince = [&] {
        const auto heard = identitiesHeard (heardLog);
        int n = 0;
        for (size_t i = (size_t) heardBefore; i < heard.size(); ++i)
        {
            if (heard[i].id != backupId)
                continue;

            EXPECT_EQ (heard[i].statusCode, 3) << "at " << heard[i].timeMs;
            ++n;
        }
        return n;
    };
    ASSERT_TRUE (waitFor ([&] { return backupMessagesSince() >= 3; }, 20000));

    // The primary moves to another address while the pair runs (a new lease, a cable on another
    // interface). Its old connection stays established and carries nothing more: the backup must say
    // it is out of sync, connect to the new address and take the project again, never take over.
    const auto beforeMove = (int) identitiesHeard (heardLog).size();
    juce::ChildProcess move;
    auto moveCommand = network.enter ("a");
    moveCommand.addArray ({ "sh", "-c", "ip addr del " + primaryAddress + "/24 dev eth0 && ip addr add " + movedPrimaryAddress
                                        + "/24 dev eth0 && ip route add default dev eth0" });
    ASSERT_TRUE (move.start (moveCommand));
    ASSERT_TRUE (move.waitForProcessToFinish (20000));
    ASSERT_EQ (move.getExitCode(), 0u);

    auto backupCodesSinceMove = [&] {
        const auto heard = identitiesHeard (heardLog);
        juce::StringArray codes;

        for (size_t i = (size_t) beforeMove; i < heard.size(); ++i)
            if (heard[i].id == backupId && (codes.isEmpty() || codes[codes.size() - 1] != juce::String (heard[i].statusCode)))
                codes.add (juce::String (heard[i].statusCode));

        return codes.joinIntoString (" ");
    };

    ASSERT_TRUE (waitFor ([&] { return backupCodesSinceMove().contains ("2 3"); }, 60000))
        << "backup states since the move: " << backupCodesSinceMove() << "\n"
        << backup.home.getChildFile ("velmora-stderr.log").loadFileAsString().getLastCharacters (2000);
    EXPECT_FALSE (backupCodesSinceMove().contains ("4"));

    const auto primaryNow = lastFrom (identitiesHeard (heardLog), primaryId);
    ASSERT_TRUE (primaryNow.has_value());
    EXPECT_EQ (primaryNow->address, movedPrimaryAddress);

    // The primary holds no connection from its old address any more.
    juce::ChildProcess sockets;
    auto socketsCommand = network.enter ("a");
    socketsCommand.addArray ({ "ss", "-tnH", "state", "established" });
    ASSERT_TRUE (sockets.start (socketsCommand));
    const auto established = sockets.readAllProcessOutput();
    EXPECT_FALSE (established.contains (primaryAddress + ":54182")) << established;
    EXPECT_TRUE (established.contains (movedPrimaryAddress + ":54182")) << established;

    // The primary dies without a word.
    primary.program.kill();
    ASSERT_TRUE (waitFor ([&] { return backupShows (4); }, 60000)) << heardLog.loadFileAsString().getLastCharacters (2000);

    const auto heard = identitiesHeard (heardLog);
    const auto lastOfPrimary = lastFrom (heard, primaryId);
    const auto takeOver = std::find_if (heard.begin(), heard.end(), [] (auto& h) { return h.id == backupId && h.statusCode == 4; });
    ASSERT_TRUE (lastOfPrimary.has_value());
    ASSERT_NE (takeOver, heard.end());

    const auto takeOverMs = takeOver->timeMs - lastOfPrimary->timeMs;
    std::cout << "The backup took over " << takeOverMs << " ms after the primary's last identity message" << std::endl;
    EXPECT_GE (takeOverMs, 3000) << "three silent seconds first";

    backup.program.sendSignal (SIGTERM);
    EXPECT_TRUE (backup.program.waitForExit (20000).has_value());
    observer.kill();
}
