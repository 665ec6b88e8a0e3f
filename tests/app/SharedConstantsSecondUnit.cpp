// A second unit that includes the shared tables, so that tests can compare what two units see.

#include "app/ProjectIDs.h"
#include "app/SettingsKeys.h"
#include "app/VmOSCcommand.h"

const juce::String& secondUnitOscTempo()           { return VmOSCcommand::OSC_Tempo; }
const juce::String& secondUnitWarnOnCloseKey()     { return SettingsKeys::warnOnClose; }
const juce::Identifier& secondUnitProjectFileRoot() { return ProjectIDs::velmoraProjectFile; }
