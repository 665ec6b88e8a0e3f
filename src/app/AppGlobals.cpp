#include "app/AppGlobals.h"

juce::PropertiesFile* appSettings = nullptr;
juce::ApplicationCommandManager* commandManager = nullptr;
ApiController* apiController = nullptr;
MeterUpdater* meterUpdater = nullptr;
juce::UndoManager* undoManager = nullptr;
SpecialLooks* specialLooks = nullptr;
