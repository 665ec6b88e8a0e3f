#pragma once

#include "controllers/VmControl.h"
#include "ui/controllers/ControllerMapTreeItem.h"

class ControllerManager;
class DataModule;

/**
    Every parameter a control can drive: the program's commands under "Velmora Commands", the chains
    with their plug-ins and the free plug-ins under "Plugins". A press on a parameter's "Map" badge
    links the current control to it in the active controller map, or removes that link; the row colours
    show what the current control and what any control drives. The manager's change messages request a
    rebuild, which runs once, 150 ms after the last of a burst, shown or not; every rebuild keeps open
    rows and the scroll position. Message thread only.
*/
class ControllerMapTree  : public juce::TreeView,
                           public juce::ChangeListener,
                           private juce::Timer
{
public:
    ControllerMapTree (ControllerManager&, DataModule&);
    ~ControllerMapTree() override;

    /** Lists the parameters and makes the rows anew. */
    void rebuild();

    /** Whether a requested rebuild has not run yet. */
    bool isRebuildPending() const noexcept          { return isTimerRunning(); }

    /** How many times the rows were made: one per rebuild. */
    int getNumRebuilds() const noexcept              { return numRebuilds; }

    void setCurrentControl (VmControl* control)     { currentControl = control; }
    VmControl* getCurrentControl() const noexcept   { return currentControl.get(); }
    ControllerManager& getControllerManager() noexcept  { return manager; }

    /** Whether the active map links the current control to this parameter. */
    bool isAssignedToCurrentControl (const juce::String& controllableId, int parameterId) const;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void timerCallback() override;
    juce::ValueTree createParameterList() const;

    ControllerManager& manager;
    DataModule& dataModule;
    ControllerMapTreeItem root { *this, {} };
    juce::WeakReference<VmControl> currentControl;
    int numRebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerMapTree)
};
