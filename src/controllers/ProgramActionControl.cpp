/*
 * Makes application commands, view set recalls and touch'n turn reachable as numbered parameters.
 * The constructor registers the object with the controller manager and the destructor withdraws
 * it; in between, addParametersToTree lists what can be assigned, and setParameterFromController
 * picks the action by the range the id falls in. Touch'n turn holds no value of its own: value,
 * name and input go to the target the manager currently names, looked up afresh at each call.
 */
#include "controllers/ProgramActionControl.h"
#include "controllers/ControllerManager.h"
#include "app/ControllerMapIDs.h"
#include "app/ProgramWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    juce::ValueTree findGroup (const juce::ValueTree& parent, const juce::String& name)
    {
        for (const auto& child : parent)
            if (child[ControllerMapIDs::ctrlParameterName].toString() == name)
                return child;

        return {};
    }
}

ProgramActionControl::ProgramActionControl (juce::WeakReference<ControllerManager> manager, ProgramWindow& w)
    : VmControllable (std::move (manager)),
      window (w),
      commandTarget (w.getCommandTarget())
{
    // Set here because the base destructor uses controllableId to clear assignments from the maps,
    // and skips that while it is empty.
    controllableId = ControllerManager::programActionsId;

    if (auto* controllers = getControllerManager())
        controllers->setProgramActions (this);
}

ProgramActionControl::~ProgramActionControl()
{
    // Another instance may have registered itself meanwhile; its registration must stay.
    if (auto* controllers = getControllerManager())
        if (controllers->getProgramActions() == this)
            controllers->setProgramActions (nullptr);
}

void ProgramActionControl::addParametersToTree (juce::ValueTree& parent)
{
    juce::Array<juce::CommandID> ids;
    commandTarget.getAllCommands (ids);

    for (auto id : ids)
    {
        juce::ApplicationCommandInfo info (id);
        commandTarget.getCommandInfo (id, info);

        auto group = findGroup (parent, info.categoryName);

        if (! group.isValid())
        {
            group = createControllerMapNode (*this, -1, info.categoryName);
            // A ValueTree is a handle to shared data, so children added to the group after this
            // still appear under the parent.
            parent.appendChild (group, nullptr);
        }

        group.appendChild (createControllerMapNode (*this, id, info.shortName), nullptr);
    }

    // Joins a group the loop made or the parent already had; without one these recalls are left
    // out.
    if (auto viewSets = findGroup (parent, "View Sets"); viewSets.isValid())
        for (int id = firstViewSetRecallId; id <= lastListedViewSetRecallId; ++id)
            viewSets.appendChild (createControllerMapNode (*this, id, "Recall View Set " + juce::String (id - viewSetRecallParameterBase + 1)), nullptr);

    if (auto general = findGroup (parent, "General"); general.isValid())
        general.appendChild (createControllerMapNode (*this, ControllerManager::touchAndTurnParameterId, "Touch'n Turn"), nullptr);
}

bool ProgramActionControl::passesSwitchTest (const ControllerTransformOptions& options, float value)
{
    // Reverse flips the result through the != below. With MinInpValue 0 and no toggle, 0.7 passes
    // and 0 fails; reversed, 0 passes and 0.7 fails.
    const bool passes = options.isEffectiveToggle() ? value == options.MaxOpValue : value > options.MinInpValue;
    return passes != options.isEffectiveReverse();
}

bool ProgramActionControl::setParameterFromController (int parameterId, ControllerTransformOptions& options, VmControl*, float value)
{
    if (parameterId <= lastCommandId)
    {
        // The true argument posts the command, so it runs after this call has returned.
        if (passesSwitchTest (options, value))
            commandTarget.invoke (juce::ApplicationCommandTarget::InvocationInfo (parameterId), true);
    }
    else if (parameterId >= firstViewSetRecallId && parameterId <= lastViewSetRecallId)
    {
        // Id 0x200100 gives 0x200100 - 0x2000F6 = 10, the recall listed as view set 11.
        window.recallViewSet (parameterId - viewSetRecallParameterBase);
    }
    else if (parameterId == ControllerManager::touchAndTurnParameterId)
    {
        if (auto* manager = getControllerManager())
            if (auto* target = manager->getTouchAndTurnTarget())
                target->setParameterFromController (manager->getTouchAndTurnTargetParameterId(), options, nullptr, value);
    }

    return true;
}

float ProgramActionControl::getParameterValue (int parameterId)
{
    if (parameterId == ControllerManager::touchAndTurnParameterId)
        if (auto* manager = getControllerManager())
            if (auto* target = manager->getTouchAndTurnTarget())
                return target->getParameterValue (manager->getTouchAndTurnTargetParameterId());

    return 0.0f;
}

juce::String ProgramActionControl::getParameterShortName (int parameterId)
{
    if (parameterId == ControllerManager::touchAndTurnParameterId)
    {
        if (auto* manager = getControllerManager())
            if (auto* target = manager->getTouchAndTurnTarget())
                return target->getParameterShortName (manager->getTouchAndTurnTargetParameterId());

        return {};
    }

    // Only the program's own commands are named; the plug-in windows' and the workspaces' are not.
    return window.getOwnCommandShortName (parameterId);
}
