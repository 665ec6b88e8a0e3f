#pragma once

#include "redundancy/NetworkDevice.h"

/**
    Decides what a control word received on the discovery port may do, so that no machine but the
    paired partner can pair, resync, probe or release this one.

    A sender is the partner only when both its id equals the stored partner id and its address
    equals the partner's known address; the id alone is a text that anyone can send. Words from
    anyone else are ignored, whatever the word, and answers to probes are rate-limited. Where the
    pair shares a secret, the discovery has already refused every unsigned word before this is asked.

    Message thread.
*/
class PartnerPolicy
{
public:
    enum Role { none = 0, primary = 1, backup = 2 };
    enum State { Standalone = 0, Primary = 1, IdleBackup = 2, BackupSyncing = 3, BackupTakeOver = 4 };

    enum class Action
    {
        ignore,
        connectToPrimary,   ///< "RequestBackup" at a backup not taken over
        resync,             ///< "ForceResync" at a backup
        backupAccepted,     ///< at a primary
        backupLeft,         ///< "BackupLeaving" at a primary
        primaryLeft,        ///< "PrimaryLeaving" at a backup
        refreshProject,     ///< "RequestProjectRefresh" at a primary
        answerProbe,        ///< "AreYouThere" at a primary: answer "IAmHere"
        probeAnswered       ///< "IAmHere" at a backup
    };

    /** The paired machine: its stored id and the address it was paired at (null while unknown). */
    struct Partner
    {
        juce::String id;
        juce::IPAddress address;
    };

    static constexpr juce::uint32 minProbeAnswerIntervalMs = 500;

    static bool isPartner (const Partner& partner, const NetworkDevice& sender);

    /** What to do with word from sender, now being a millisecond counter. */
    Action decide (const juce::String& word, const NetworkDevice& sender, int role, int state,
                   const Partner& partner, juce::uint32 nowMs);

private:
    juce::uint32 lastProbeAnswerMs = 0;
    bool answeredProbe = false;
};
