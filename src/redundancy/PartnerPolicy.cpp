/*
 * Turns a received word into an action by passing gates in order: protocol, partner identity,
 * role, then the word itself, and whatever matches no case is ignored. Only the time of the last
 * probe answer is kept between calls.
 */
#include "redundancy/PartnerPolicy.h"
#include "app/RedundancyWords.h"

// An empty id or a null address on the partner's side matches nobody, so an unpaired machine
// ignores every word.
bool PartnerPolicy::isPartner (const Partner& partner, const NetworkDevice& sender)
{
    return partner.id.isNotEmpty() && sender.id == partner.id
        && ! partner.address.isNull() && sender.address == partner.address;
}

PartnerPolicy::Action PartnerPolicy::decide (const juce::String& word, const NetworkDevice& sender, int role, int state,
                                             const Partner& partner, juce::uint32 nowMs)
{
    if ((sender.protocol != 0 && sender.protocol != 1) || ! isPartner (partner, sender))
        return Action::ignore;

    if (role == backup)
    {
        if (word == RedundancyWords::requestBackup)
            return state == BackupTakeOver ? Action::ignore : Action::connectToPrimary;

        if (word == RedundancyWords::forceResync)       return Action::resync;
        if (word == RedundancyWords::primaryLeaving)    return Action::primaryLeft;
        if (word == RedundancyWords::iAmHere)           return Action::probeAnswered;

        return Action::ignore;
    }

    if (role == primary)
    {
        if (word == RedundancyWords::backupAccepted)        return Action::backupAccepted;
        if (word == RedundancyWords::backupLeaving)         return Action::backupLeft;
        if (word == RedundancyWords::requestProjectRefresh) return Action::refreshProject;

        if (word == RedundancyWords::areYouThere)
        {
            // Probes come once a second; a flood of them gets no more answers than that.
            if (answeredProbe && nowMs - lastProbeAnswerMs < minProbeAnswerIntervalMs)
                return Action::ignore;

            // Only an answered probe moves the time on, so probes at 1000, 1300 and 1600 ms are
            // answered, ignored and answered. The unsigned subtraction stays right when the
            // counter wraps.
            answeredProbe = true;
            lastProbeAnswerMs = nowMs;
            return Action::answerProbe;
        }
    }

    return Action::ignore;
}
