#pragma once

#include "controllers/ControlAssignment.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

class DataModule;

/**
    A named set of assignments from controls to parameters, with an "Only If Selected" flag per
    controllable. The controller manager keeps one map active; the others wait, disconnected. Owns its
    assignments; weakly referenceable, since the manager and the editors only refer to maps.
    Message thread only.
*/
class ControllerMap  : public juce::ChangeBroadcaster
{
public:
    /** An empty map with a new id. */
    explicit ControllerMap (DataModule&);
    ~ControllerMap() override;

    juce::uint32 getMapId() const noexcept                   { return mapId; }

    const juce::String& getName() const noexcept             { return name; }
    void setName (const juce::String& newName)               { name = newName; }

    //==============================================================================
    /** The existing assignment of that link, or a new one; null when no controllable has the id. The
        control must exist. In the active map a new assignment is connected and, like an existing one,
        shows the parameter's current value; in another map it waits, silent, until the map becomes
        active.
    */
    ControlAssignment* addAssignment (VmControl* control, const juce::String& controllableId, int parameterId);

    /** Whether an assignment has that control, controllable id and parameter id; a null control matches
        assignments whose control has gone. */
    bool hasAssignment (VmControl* control, const juce::String& controllableId, int parameterId) const;
    ControlAssignment* findAssignment (VmControl* control, const juce::String& controllableId, int parameterId) const;

    /** Deletes the controllable's assignments and sends a change message, also when none matched. */
    void removeAssignmentsForControllable (const juce::String& controllableId);

    /** Deletes that one assignment of the map and sends a change message; another pointer does nothing. */
    void removeAssignment (ControlAssignment*);

    /** Deletes the control's assignments; null deletes those whose control has gone. */
    void removeAssignmentsForControl (VmControl* control);

    /** Connects every assignment, in list order (each shows its parameter's present value); the
        controllers are not told, as the map change tells them. */
    void connectAssignments();

    /** Whether this is the controller manager's active map. */
    bool isActive() const;

    /** Disconnects every assignment; they stay in the map. */
    void disconnectAssignments();

    juce::Array<ControlAssignment*> getAssignmentsForControllable (const juce::String& controllableId) const;
    const juce::OwnedArray<ControlAssignment>& getAssignments() const noexcept  { return assignments; }
    int getNumAssignments() const noexcept                   { return assignments.size(); }

    /** "Only If Selected" of a controllable; an id never set reads false. Setting it leaves the flags of
        existing assignments alone. */
    bool getSelectMode (const juce::String& controllableId) const;
    void setSelectMode (const juce::String& controllableId, bool onlyIfSelected);

    /** Sets the controllable's "Only If Selected" flag and that of each of its assignments. No change
        message: the colours of the editors do not depend on it. */
    void setSelectModeWithAssignments (const juce::String& controllableId, bool onlyIfSelected);

    /** Gives every other chain (for a chain) or every other hosted plug-in of the same controllable type
        the controllable's links, with default transforms, in place of their own, and switches the source
        and every target to "Only If Selected". An unknown controllable changes nothing. */
    void applyToAllOfSameType (const juce::String& controllableId);

    //==============================================================================
    /** "Name", "mapId" and the "Assignments" child into the tree, whose type the caller chose. */
    void writeToTree (juce::ValueTree&) const;

    /** Reads what writeToTree wrote and restores the links whose control and controllable exist (the
        others are dropped); without restoreNameAndId the map keeps its own (as a copy does).
    */
    void restoreFromTree (const juce::ValueTree&, bool restoreNameAndId);

private:
    void removeAssignmentsWhere (std::function<bool (ControlAssignment&)> matches);

    juce::OwnedArray<ControlAssignment> assignments;
    juce::HashMap<juce::String, bool> selectModeTable;
    juce::uint32 mapId;
    juce::String name;
    DataModule* dataModule;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControllerMap)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerMap)
};
