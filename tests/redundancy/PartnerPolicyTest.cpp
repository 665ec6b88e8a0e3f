/*
 * Checks which words from the network a machine acts on. A sender has to match the stored partner
 * by id and address and speak the expected protocol; after that, the word together with the
 * machine's own role and state selects the action. The policy remembers its answers to probes,
 * which is why decide() is given the time and why the tests use a new policy where earlier calls
 * must not count.
 */
#include "redundancy/PartnerPolicy.h"

#include <gtest/gtest.h>

namespace
{
    using Action = PartnerPolicy::Action;

    const PartnerPolicy::Partner partner { "PARTNER", juce::IPAddress ("10.0.0.2") };

    // Protocol 1 is the one the policy accepts; a test passes another number to be refused.
    NetworkDevice sender (const juce::String& id, const juce::String& address, int protocol = 1)
    {
        NetworkDevice device;
        device.id = id;
        device.address = juce::IPAddress (address);
        device.protocol = protocol;
        return device;
    }
}

TEST (PartnerPolicyTest, OnlyThePartnerByIdAndAddressIsHeard)
{
    // In the last two cases sender and stored partner agree as far as they go, but an empty id or
    // address must not count as a match.
    struct Case { NetworkDevice from; PartnerPolicy::Partner stored; bool expected; const char* why; };
    const Case cases[] = {
        { sender ("PARTNER", "10.0.0.2"), partner, true, "id and address" },
        { sender ("PARTNER", "10.0.0.66"), partner, false, "the partner's id from a stranger's address" },
        { sender ("STRANGER", "10.0.0.2"), partner, false, "another id from the partner's address" },
        { sender ("PARTNER", "10.0.0.2"), { "PARTNER", {} }, false, "no known address" },
        { sender ("", "10.0.0.2"), { "", juce::IPAddress ("10.0.0.2") }, false, "no stored id" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PartnerPolicy::isPartner (c.stored, c.from), c.expected) << c.why;
}

TEST (PartnerPolicyTest, EachWordActsOnlyInItsRoleAndOnlyFromThePartner)
{
    struct Case { const char* word; int role; int state; Action expected; };
    // A backup that has taken over ignores RequestBackup and gives way only to ForceResync. Words
    // are compared with their case, and a word meant for the other role is ignored.
    const Case cases[] = {
        { "RequestBackup", PartnerPolicy::backup, PartnerPolicy::IdleBackup, Action::connectToPrimary },
        { "RequestBackup", PartnerPolicy::backup, PartnerPolicy::BackupSyncing, Action::connectToPrimary },
        { "RequestBackup", PartnerPolicy::backup, PartnerPolicy::BackupTakeOver, Action::ignore },
        { "RequestBackup", PartnerPolicy::primary, PartnerPolicy::Primary, Action::ignore },
        { "ForceResync", PartnerPolicy::backup, PartnerPolicy::BackupTakeOver, Action::resync },
        { "PrimaryLeaving", PartnerPolicy::backup, PartnerPolicy::BackupSyncing, Action::primaryLeft },
        { "IAmHere", PartnerPolicy::backup, PartnerPolicy::BackupSyncing, Action::probeAnswered },
        { "BackupAccepted", PartnerPolicy::primary, PartnerPolicy::Primary, Action::backupAccepted },
        { "BackupAccepted", PartnerPolicy::backup, PartnerPolicy::IdleBackup, Action::ignore },
        { "BackupLeaving", PartnerPolicy::primary, PartnerPolicy::Primary, Action::backupLeft },
        { "RequestProjectRefresh", PartnerPolicy::primary, PartnerPolicy::Primary, Action::refreshProject },
        { "AreYouThere", PartnerPolicy::primary, PartnerPolicy::Primary, Action::answerProbe },
        { "AreYouThere", PartnerPolicy::backup, PartnerPolicy::BackupSyncing, Action::ignore },
        { "requestbackup", PartnerPolicy::backup, PartnerPolicy::IdleBackup, Action::ignore },
        { "Anything", PartnerPolicy::primary, PartnerPolicy::Primary, Action::ignore },
        { "RequestBackup", PartnerPolicy::none, PartnerPolicy::Standalone, Action::ignore },
    };

    for (const auto& c : cases)
    {
        // A new policy for each case, so that a probe answered in one cannot hold back the answer
        // in the next.
        PartnerPolicy policy;
        EXPECT_EQ (policy.decide (c.word, sender ("PARTNER", "10.0.0.2"), c.role, c.state, partner, 1000), c.expected)
            << c.word << " role " << c.role << " state " << c.state;

        // The same word from a stranger, or with the partner's id from elsewhere, does nothing.
        EXPECT_EQ (policy.decide (c.word, sender ("STRANGER", "10.0.0.9"), c.role, c.state, partner, 5000), Action::ignore);
        // The calls lie 4000 ms apart, well beyond the limit on probe answers, so an ignored
        // AreYouThere is due to the sender and not to the limit.
        EXPECT_EQ (policy.decide (c.word, sender ("PARTNER", "10.0.0.9"), c.role, c.state, partner, 9000), Action::ignore);
        EXPECT_EQ (policy.decide (c.word, sender ("PARTNER", "10.0.0.2", 2), c.role, c.state, partner, 13000), Action::ignore)
            << "other protocol";
    }
}

TEST (PartnerPolicyTest, ProbesAreAnsweredAtMostTwiceASecond)
{
    PartnerPolicy policy;
    const auto from = sender ("PARTNER", "10.0.0.2");
    int answers = 0;

    // A probe every 10 ms for two seconds makes 200 of them, and at two answers a second 4 remain.
    // The first comes at time 0, which must not be confused with an earlier answer.
    for (juce::uint32 t = 0; t < 2000; t += 10)
        if (policy.decide ("AreYouThere", from, PartnerPolicy::primary, PartnerPolicy::Primary, partner, t)
                == Action::answerProbe)
            ++answers;

    EXPECT_EQ (answers, 4);
}
