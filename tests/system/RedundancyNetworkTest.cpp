#include "support/AppDriver.h"
#include "support/FocusKeeper.h"
#include "support/Subprocess.h"
#include "support/XvfbServer.h"
#include "RedundancyNetwork.h"
#include "ScreenshotPixels.h"
#include "SettingsXml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>

using namespace velmora::test;

namespace
{
    using namespace redundancysystemtest;

    /** The monotonic clock in milliseconds, as the observer writes it. */
    juce::int64 monotonicMs()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
    }

    /** The program on one machine, with its own HOME, display, peer id and redundancy settings. */
    struct Machine
    {
        bool start (const Network& network, const juce::String& name, const juce::String& id, int role,
                    const juce::String& partnerId, const juce::String& partnerName, const juce::String& bindAddress = {})
        {
            home = network.folder.getChildFile ("home-" + name);
            const auto support = home.getChildFile (".config/tarnwick/Velmora 2");
            support.createDirectory();
            support.getChildFile ("peer-id.txt").replaceWithText (id + "\n");
            SettingsXml::write (support.getChildFile ("settings.xml"),
                                { { "red_enable", "1" }, { "red_role", juce::String (role) },
                                  { "red_backupid", partnerId }, { "red_backupdevice", partnerName },
                                  { "red_bindaddress", bindAddress } });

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

        /** What the program logged: its debug log, and its standard error, which takes the lines of
            the start before the debug log opens. */
        juce::String debugLog() const
        {
            return debugLogFile().loadFileAsString() + home.getChildFile ("velmora-stderr.log").loadFileAsString();
        }

        /** How many lines of the debug log hold part. */
        int countLogged (const juce::String& part) const
        {
            juce::StringArray lines;
            lines.addLines (debugLogFile().loadFileAsString());
            int n = 0;

            for (auto& line : lines)
                n += line.contains (part) ? 1 : 0;

            return n;
        }

        juce::File debugLogFile() const     { return home.getChildFile (".config/tarnwick/Velmora 2/CrashLogs/debuglog.log"); }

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
        juce::String name;
    };

    std::vector<Heard> identitiesHeard (const juce::File& log)
    {
        std::vector<Heard> heard;
        juce::StringArray lines;
        lines.addLines (log.loadFileAsString());

        for (auto& line : lines)
        {
            const auto fields = juce::StringArray::fromTokens (line, " ", {});

            if (fields.size() == 6 && fields[3] == "idMessage")
                heard.push_back ({ fields[0].getLargeIntValue(), fields[1], fields[2], fields[4].getIntValue(), fields[5] });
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

    /** The first identity message of id with statusCode heard at or after fromMs. */
    std::optional<Heard> firstFrom (const std::vector<Heard>& heard, const juce::String& id, int statusCode, juce::int64 fromMs)
    {
        for (auto& h : heard)
            if (h.id == id && h.statusCode == statusCode && h.timeMs >= fromMs)
                return h;

        return std::nullopt;
    }

    /** The states id announced from fromMs on, each change once: "3 2 3". */
    juce::String statesAnnounced (const std::vector<Heard>& heard, const juce::String& id, juce::int64 fromMs)
    {
        juce::StringArray states;

        for (auto& h : heard)
            if (h.id == id && h.timeMs >= fromMs && (states.isEmpty() || states[states.size() - 1] != juce::String (h.statusCode)))
                states.add (juce::String (h.statusCode));

        return states.joinIntoString (" ");
    }

    /** The longest time between two identity messages of id heard from fromMs to toMs: a program
        announces itself every second from its message thread, unless that thread stalls. */
    juce::int64 longestSilence (const std::vector<Heard>& heard, const juce::String& id, juce::int64 fromMs, juce::int64 toMs)
    {
        juce::int64 longest = 0, previous = fromMs;

        for (auto& h : heard)
        {
            if (h.id != id || h.timeMs < fromMs || h.timeMs > toMs)
                continue;

            longest = juce::jmax (longest, h.timeMs - previous);
            previous = h.timeMs;
        }

        return juce::jmax (longest, toMs - previous);
    }

    /** The three machines' network, with the observer listening on machine c. */
    struct RedundancyNetwork : public ::testing::Test
    {
        void SetUp() override
        {
            if (! canMakeNamespaces())
                GTEST_SKIP() << "unshare -Urn is not allowed here";

            ASSERT_TRUE (network.start()) << network.folder.getChildFile ("network.log").loadFileAsString();
            ASSERT_TRUE (network.startObserver());
        }

        Network network;
        const juce::File heardLog = network.heardLog;
    };
}

TEST_F (RedundancyNetwork, ABackupMirrorsItsPrimaryIgnoresAStrangerFollowsItToANewAddressAndTakesOverWhenItDies)
{

    Machine backup, primary;
    ASSERT_TRUE (backup.start (network, "b", backupId, 2, primaryId, "primary")) << backup.program.getError();
    ASSERT_TRUE (primary.start (network, "a", primaryId, 1, backupId, "backup")) << primary.program.getError();

    auto backupShows = [this] (int code) {
        const auto last = lastFrom (identitiesHeard (heardLog), backupId);
        return last.has_value() && last->statusCode == code;
    };

    // The backup announces "Backup Syncing" from its primary's request on.
    ASSERT_TRUE (waitFor ([&] { return backupShows (3); }, 90000))
        << heardLog.loadFileAsString().getLastCharacters (2000)
        << backup.home.getChildFile ("velmora-stderr.log").loadFileAsString().getLastCharacters (2000);

    // A stranger speaks in the primary's name and its own, and knocks on the mirroring port.
    auto strangerCommand = network.enter ("c");
    strangerCommand.addArray ({ "python3", scripts.getChildFile ("stranger.py").getFullPathName(),
                                primaryId, primaryAddress, backupAddress });
    const auto strangerSaid = runToEnd (strangerCommand, 60000);
    ASSERT_TRUE (strangerSaid.has_value()) << "the stranger did not end within a minute, or failed";
    EXPECT_TRUE (strangerSaid->contains ("mirror-bytes 0")) << *strangerSaid;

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

    // The mirroring connections each machine holds, one "local peer" pair a line.
    const auto mirroring = [&] (const juce::String& machine) {
        return runOn (network, machine, "ss -tnH state established '( sport = :54182 or dport = :54182 )'").value_or ("?").trim();
    };

    // The mirroring link starves: what the backup sends to the primary's mirroring port is lost on the
    // way, while the discovery's datagrams pass. Neither machine keeps the connection that carries
    // nothing, neither program may stall while the backup asks again and again, the backup still
    // follows its primary (it announces that it syncs and never takes over), and the pair connects
    // again once the link passes.
    const auto starvedMs = monotonicMs();
    ASSERT_TRUE (runOn (network, "b", "ip link add sink type veth peer name sinkend && ip link set sink up"
                                      " && tc qdisc add dev eth0 clsact && tc filter add dev eth0 egress protocol ip"
                                      " u32 match ip protocol 6 0xff match ip dport 54182 0xffff"
                                      " action mirred egress redirect dev sink"));

    ASSERT_TRUE (waitFor ([&] { return mirroring ("a").isEmpty() && mirroring ("b").isEmpty(); }, 20000))
        << mirroring ("a") << " / " << mirroring ("b");
    EXPECT_LE (monotonicMs() - starvedMs, 10000) << "a connection that carries nothing is kept";

    // Several of the primary's requests, each one a new attempt of the backup's.
    juce::Thread::sleep (12000);
    const auto passingMs = monotonicMs();
    const auto starved = identitiesHeard (heardLog);
    const auto backupSilence = longestSilence (starved, backupId, starvedMs, passingMs);
    const auto primarySilence = longestSilence (starved, primaryId, starvedMs, passingMs);
    std::cout << "Longest silence while the link starved: backup " << backupSilence << " ms, primary "
              << primarySilence << " ms" << std::endl;
    EXPECT_LE (backupSilence, 2000) << "the backup's message thread stalled";
    EXPECT_LE (primarySilence, 2000) << "the primary's message thread stalled";

    // Every connection the primary took or tried while it waited is closed.
    const auto waiting = runOn (network, "a", "ss -tnH state close-wait '( sport = :54182 )'");
    ASSERT_TRUE (waiting.has_value());
    EXPECT_TRUE (waiting->trim().isEmpty()) << *waiting;

    EXPECT_EQ (statesAnnounced (starved, backupId, starvedMs), juce::String ("3")) << "the backup's states while the link starved";

    ASSERT_TRUE (runOn (network, "b", "tc filter del dev eth0 egress"));
    ASSERT_TRUE (waitFor ([&] { return mirroring ("a").contains (backupAddress) && mirroring ("b").contains (primaryAddress + ":54182"); }, 30000))
        << mirroring ("a") << " / " << mirroring ("b");
    EXPECT_LE (monotonicMs() - passingMs, 10000) << "the pair connects again once the link passes";

    // The primary moves to another address while the pair runs (a new lease, a cable on another
    // interface). Its old connection stays established and carries nothing more: the backup must
    // connect to the new address and take the project again, never take over.
    const auto movedMs = monotonicMs();
    ASSERT_TRUE (runOn (network, "a", "ip addr del " + primaryAddress + "/24 dev eth0 && ip addr add " + movedPrimaryAddress
                                      + "/24 dev eth0 && ip route add default dev eth0"));

    auto backupCodesSinceMove = [&] { return statesAnnounced (identitiesHeard (heardLog), backupId, movedMs); };

    ASSERT_TRUE (waitFor ([&] { return mirroring ("b").contains (movedPrimaryAddress + ":54182"); }, 60000))
        << mirroring ("b") << "\n" << backup.home.getChildFile ("velmora-stderr.log").loadFileAsString().getLastCharacters (2000);
    EXPECT_EQ (backupCodesSinceMove(), juce::String ("3"));

    const auto primaryNow = lastFrom (identitiesHeard (heardLog), primaryId);
    ASSERT_TRUE (primaryNow.has_value());
    EXPECT_EQ (primaryNow->address, movedPrimaryAddress);

    // The primary holds no connection from its old address any more.
    ASSERT_TRUE (waitFor ([&] { return ! mirroring ("a").contains (primaryAddress + ":54182"); }, 20000)) << mirroring ("a");
    const auto established = runOn (network, "a", "ss -tnH state established").value_or ("");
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
    // Offline at the first half-second tick three seconds after it was last heard, then three whole
    // seconds counted by the one-second supervision: 7.5 s at most, and the timers' lateness on a busy
    // machine.
    EXPECT_LE (takeOverMs, 8000) << "offline after three seconds, then three more";

    backup.program.sendSignal (SIGTERM);
    EXPECT_TRUE (backup.program.waitForExit (20000).has_value());
}

TEST_F (RedundancyNetwork, BurstsOfMadeUpIdsFromOneAddressAndFromManyKeepNoPrimaryFromItsBackup)
{
    Machine backup, primary;
    ASSERT_TRUE (backup.start (network, "b", backupId, 2, primaryId, "primary")) << backup.program.getError();
    ASSERT_TRUE (waitFor ([&] { return firstFrom (identitiesHeard (heardLog), backupId, 2, 0).has_value(); }, 90000))
        << backup.debugLog().getLastCharacters (2000);

    // Machine c takes 64 more addresses: strangers at one address each.
    juce::StringArray strangers;
    for (int i = 100; i < 164; ++i)
        strangers.add ("10.231.0." + juce::String (i));
    ASSERT_TRUE (runOn (network, "c", "for a in " + strangers.joinIntoString (" ") + "; do ip addr add $a/24 dev eth0 || exit 1; done"));

    auto burst = [&] (const juce::String& firstId, const juce::StringArray& sources) {
        auto command = network.enter ("c");
        command.addArray ({ "python3", scripts.getChildFile ("burst.py").getFullPathName(), backupAddress, "64", firstId });
        command.addArray (sources);
        return runToEnd (command, 20000);
    };

    // Before its primary starts, the backup hears 64 made-up ids from one address, then 64 more, each
    // from an address of its own: more than its list of peers holds.
    const auto oneAddress = burst ("A0000000000000000000000000000000", {});
    ASSERT_TRUE (oneAddress.has_value());
    const auto manyAddresses = burst ("B0000000000000000000000000000000", strangers);
    ASSERT_TRUE (manyAddresses.has_value());
    std::cout << "bursts: " << oneAddress->trim() << ", " << manyAddresses->trim() << std::endl;

    ASSERT_TRUE (primary.start (network, "a", primaryId, 1, backupId, "backup")) << primary.program.getError();
    ASSERT_TRUE (waitFor ([&] { return firstFrom (identitiesHeard (heardLog), backupId, 3, 0).has_value(); }, 90000))
        << "the primary never paired\n" << backup.debugLog().getLastCharacters (2000);

    // Paired within moments of the primary's first announcement, as without the strangers.
    const auto heard = identitiesHeard (heardLog);
    const auto primaryFirst = firstFrom (heard, primaryId, 1, 0);
    ASSERT_TRUE (primaryFirst.has_value());
    const auto pairedMs = firstFrom (heard, backupId, 3, 0)->timeMs - primaryFirst->timeMs;
    std::cout << "The backup synced " << pairedMs << " ms after the primary's first identity message" << std::endl;
    EXPECT_GT (pairedMs, 0);
    EXPECT_LE (pairedMs, 20000);

    // Another burst while the pair runs changes nothing: every identity of the backup since says it syncs.
    const auto pairedFromMs = monotonicMs();
    ASSERT_TRUE (burst ("C0000000000000000000000000000000", strangers).has_value());
    const auto burstDoneMs = monotonicMs();
    ASSERT_TRUE (waitFor ([&] {
        const auto since = identitiesHeard (heardLog);
        return std::count_if (since.begin(), since.end(), [&] (auto& h) { return h.id == backupId && h.timeMs > burstDoneMs; }) >= 3;
    }, 20000));
    EXPECT_EQ (statesAnnounced (identitiesHeard (heardLog), backupId, pairedFromMs), juce::String ("3"));

    for (auto* machine : { &primary, &backup })
    {
        machine->program.sendSignal (SIGTERM);
        EXPECT_TRUE (machine->program.waitForExit (20000).has_value());
    }
}

TEST_F (RedundancyNetwork, MachinesBoundToTheirOwnAddressesPairAndOneWhosePortIsTakenSaysSo)
{
    // The observer holds the discovery port of machine c.
    ASSERT_TRUE (waitFor ([&] { return runOn (network, "c", "ss -unlH | grep -q :54152").has_value(); }, 20000));

    Machine backup, primary;
    ASSERT_TRUE (backup.start (network, "b", backupId, 2, primaryId, "primary", backupAddress)) << backup.program.getError();
    ASSERT_TRUE (primary.start (network, "a", primaryId, 1, backupId, "backup", primaryAddress)) << primary.program.getError();

    // They find each other through their network's broadcasts, and each speaks from its own address.
    ASSERT_TRUE (waitFor ([&] {
        const auto last = lastFrom (identitiesHeard (heardLog), backupId);
        return last.has_value() && last->statusCode == 3;
    }, 90000)) << heardLog.loadFileAsString().getLastCharacters (2000) << backup.debugLog().getLastCharacters (2000);

    const auto heard = identitiesHeard (heardLog);
    EXPECT_EQ (lastFrom (heard, primaryId)->address, primaryAddress);
    EXPECT_EQ (lastFrom (heard, backupId)->address, backupAddress);

    // Its peers know machine a, "studio.localdomain", by its host name cut before ".local".
    EXPECT_EQ (lastFrom (heard, primaryId)->name, juce::String ("studio"));
    EXPECT_EQ (lastFrom (heard, backupId)->name, juce::String ("b"));

    // A machine at a third address speaks in each one's name to the other, identities and words, from
    // its own address, and listens where a misled backup would connect. Nothing of the pair changes.
    const auto forgedFromMs = monotonicMs();
    juce::ChildProcess impostor;
    auto impostorCommand = network.enter ("c");
    impostorCommand.addArray ({ "timeout", "30", "python3", scripts.getChildFile ("impostor.py").getFullPathName(),
                                primaryId, "studio", primaryAddress, backupId, "b", backupAddress, "4" });
    ASSERT_TRUE (impostor.start (impostorCommand));
    const auto impostorSaid = impostor.readAllProcessOutput();
    EXPECT_TRUE (impostorSaid.contains ("accepted 0")) << "the backup connected to the impostor: " << impostorSaid;
    EXPECT_TRUE (impostorSaid.contains ("mirror-bytes 0")) << "the primary mirrored to the impostor: " << impostorSaid;

    // Two identity messages of the backup after it, and every one since the impostor began says that
    // it syncs; the primary's say primary.
    const auto forgedToMs = monotonicMs();
    ASSERT_TRUE (waitFor ([&] {
        const auto since = identitiesHeard (heardLog);
        return std::count_if (since.begin(), since.end(), [&] (auto& h) { return h.id == backupId && h.timeMs > forgedToMs; }) >= 2;
    }, 20000));

    const auto heardSince = identitiesHeard (heardLog);
    EXPECT_EQ (statesAnnounced (heardSince, backupId, forgedFromMs), juce::String ("3")) << "the backup's states since the impostor began";
    EXPECT_EQ (statesAnnounced (heardSince, primaryId, forgedFromMs), juce::String ("1")) << "the primary's states since the impostor began";

    for (auto* said : { " said it leaves", " forced a resync", " left: no backup is selected", " stopped syncing" })
        EXPECT_FALSE (primary.debugLog().contains (said) || backup.debugLog().contains (said)) << said;

    // However many datagrams came, neither writes a line of redundancy to its debug log.
    EXPECT_EQ (backup.countLogged ("Redundancy: "), 0) << backup.debugLog().getLastCharacters (2000);
    EXPECT_EQ (primary.countLogged ("Redundancy: "), 0) << primary.debugLog().getLastCharacters (2000);

    // A backup on machine c, whose discovery port the observer holds, shows its state in the failure's
    // colour in the app bar, and goes on doing so.
    AppDriver third;
    third.setExecutable (scripts.getChildFile ("on-machine.py"));
    third.appSupportFile ("peer-id.txt").getParentDirectory().createDirectory();
    third.appSupportFile ("peer-id.txt").replaceWithText ("33333333333333333333333333333333\n");
    SettingsXml::write (third.appSupportFile ("settings.xml"), { { "red_enable", "1" }, { "red_role", "2" },
                                                                 { "red_bindaddress", "10.231.0.3" }, { "CreatePluginThumnails", "0" } });
    const auto pidOfC = network.folder.getChildFile ("pid-c").loadFileAsString().trim();
    ASSERT_TRUE (third.start ({ pidOfC, network.folder.getFullPathName(), VELMORA_EXECUTABLE, "splash" }, {}, 60000)
                 && third.waitForComponent ("redundancy-status", 60000, "MainWindow"))
        << third.getError() << third.getProgramOutput();

    const auto showsDeaf = [&third] {
        return third.getText ("redundancy-status", "MainWindow") == "Idle Backup"
            && countPixels (third.getScreenshot ("redundancy-status", "MainWindow"), juce::Colour (0xffff097a)) > 0;
    };
    EXPECT_TRUE (third.waitUntil (showsDeaf, 20000)) << third.getText ("redundancy-status", "MainWindow");
    EXPECT_TRUE (third.holdsFor (showsDeaf, 1500));
    EXPECT_TRUE (third.quit().ok());

    for (auto* machine : { &primary, &backup })
    {
        machine->program.sendSignal (SIGTERM);
        EXPECT_TRUE (machine->program.waitForExit (20000).has_value());
    }
}

TEST (RedundancyHostName, TheOptionsShowTheHostNameCutBeforeItsLastLocal)
{
    if (! canMakeNamespaces())
        GTEST_SKIP() << "unshare -Urn is not allowed here";

    // The program runs under the host name "studio.localdomain", given by a namespace of its own.
    AppDriver app;
    app.setExecutable (scripts.getChildFile ("with-host-name.sh"));
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
    ASSERT_TRUE (app.start ({ "studio.localdomain", VELMORA_EXECUTABLE, "splash" }) && app.waitForComponent ("Navigator"))
        << app.getError() << app.getProgramOutput();

    const juce::String window ("Redundancy Options");
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "100533" } })).ok());
    ASSERT_TRUE (app.waitForComponent ("diagnostics", 20000, window)) << app.getProgramOutput();
    const auto diagnostics = app.getText ("diagnostics", window);
    EXPECT_TRUE (diagnostics.startsWith (juce::CharPointer_UTF8 ("This machine: studio \xe2\x80\x94 "))) << diagnostics;

    EXPECT_TRUE (app.quit().ok());
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0);
}
