#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "app/SettingsFile.h"

class ApiController;
class MeterUpdater;
class SpecialLooks;

/*  The process-wide objects, one global pointer each. The application creates them during start-up and
    sets each pointer back to null when it deletes the object; code that can run during shut-down tests
    the pointer before using it. All of them belong to the message thread.
*/

/** "settings.xml" in the per-user folder; created by the main window, deleted at shut-down. */
extern SettingsFile* appSettings;

/** The application command manager of menus, key mappings, program actions and OSC commands. */
extern juce::ApplicationCommandManager* commandManager;

/** The facade over the data module; null before the main window exists and while it is destroyed. */
extern ApiController* apiController;

/** The one timer that refreshes every level meter. */
extern MeterUpdater* meterUpdater;

/** The undo manager of snapshot-filter edits. */
extern juce::UndoManager* undoManager;

/** The look-and-feel of the option dialogs. */
extern SpecialLooks* specialLooks;
