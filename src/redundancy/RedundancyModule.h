#pragma once

#include <juce_core/juce_core.h>

/**
    Redundancy between two machines: a standalone, primary or backup role and the backup paired with a
    primary. Built last by the data module, which applies the stored settings to it. Switching it on or
    off and changing the role are saved in the settings at once.
*/
class RedundancyModule
{
public:
    enum Role
    {
        standalone = 0,
        primary = 1,
        backup = 2
    };

    RedundancyModule();
    ~RedundancyModule();

    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept                                  { return enabled; }

    /** One of Role. */
    void setRole (int newRole);
    int getRole() const noexcept                                     { return role; }

    void setBackupId (const juce::String& id)                        { backupId = id; }
    const juce::String& getBackupId() const noexcept                 { return backupId; }

    void setBackupDeviceName (const juce::String& name)              { backupDeviceName = name; }
    const juce::String& getBackupDeviceName() const noexcept         { return backupDeviceName; }

private:
    bool enabled = false;
    int role = standalone;
    juce::String backupId, backupDeviceName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RedundancyModule)
};
