#pragma once

#include "controllers/ControllerManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ProgramWindow;

namespace juce
{
    class ApplicationCommandTarget;
}

/**
    The program's own actions as parameters that controls can be assigned to: every application
    command of the main component (ids below 0x200001), the recall of view sets 11 to 60, and touch'n
    turn, which hands the value on to the parameter touched last. Its id and type are "ProgramActions".

    The window creates and owns the one instance, which the controller manager finds while it lives. It
    reports no parameter changes. Message thread only.
*/
class ProgramActionControl  : public VmControllable
{
public:
    static constexpr int lastCommandId = 0x200000;
    static constexpr int viewSetRecallParameterBase = 0x2000F6;
    static constexpr int firstViewSetRecallId = 0x200100, lastViewSetRecallId = 0x200131;
    static constexpr int lastListedViewSetRecallId = 0x200115;

    ProgramActionControl (juce::WeakReference<ControllerManager>, ProgramWindow& window);
    ~ProgramActionControl() override;

    /** The commands under their categories, Recall View Set 11 to 32 under "View Sets", and
        "Touch'n Turn" under "General". */
    void addParametersToTree (juce::ValueTree& parent) override;

    juce::String getControllableId() override              { return controllableId; }
    juce::String getControllableType() override            { return ControllerManager::programActionsId; }

    /** A command runs when the value passes the switch test of the transform; a view set is recalled
        for every value; touch'n turn forwards the value. True for every id. */
    bool setParameterFromController (int parameterId, ControllerTransformOptions&, VmControl* source, float value) override;

    float getParameterValue (int parameterId) override;
    juce::String getParameterText (int, float) override    { return {}; }

    /** The short name of one of the program's own commands, empty for the plug-in windows' and the
        workspaces' commands and for the view sets; for touch'n turn the name of the parameter it drives. */
    juce::String getParameterShortName (int parameterId) override;

    /** Whether a command runs for the value: pressed (above MinInpValue), or exactly MaxOpValue when
        toggling, inverted by Reverse; the control's own Toggle and Reverse count as well. */
    static bool passesSwitchTest (const ControllerTransformOptions&, float value);

private:
    ProgramWindow& window;
    juce::ApplicationCommandTarget& commandTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramActionControl)
};
