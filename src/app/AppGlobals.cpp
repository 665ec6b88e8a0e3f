/*
 * Defines the process-wide pointers, which are null until other code sets them.
 */
#include "app/AppGlobals.h"

SettingsFile* appSettings = nullptr;
juce::ApplicationCommandManager* commandManager = nullptr;
ApiController* apiController = nullptr;
MeterUpdater* meterUpdater = nullptr;
juce::UndoManager* undoManager = nullptr;
SpecialLooks* specialLooks = nullptr;
