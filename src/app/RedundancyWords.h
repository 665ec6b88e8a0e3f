#pragma once

#include <juce_core/juce_core.h>

/** The words of the redundancy pair: the name of its peer-discovery service, then the messages that a
    primary and its backup exchange. Each unit that includes this holds its own copy.
*/
namespace RedundancyWords
{
    static const juce::String velmoraRedundancy ("VelmoraRedundancy");
    static const juce::String requestBackup ("RequestBackup");
    static const juce::String forceResync ("ForceResync");
    static const juce::String backupAccepted ("BackupAccepted");
    static const juce::String backupLeaving ("BackupLeaving");
    static const juce::String primaryLeaving ("PrimaryLeaving");
    static const juce::String requestProjectRefresh ("RequestProjectRefresh");
    static const juce::String areYouThere ("AreYouThere");
    static const juce::String iAmHere ("IAmHere");
}
