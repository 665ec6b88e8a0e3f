#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

class DataModule;

/**
    A named set of assignments from controls to parameters. The controller manager keeps one map
    active; the others wait. Weakly referenceable, since the manager and the editors only refer to maps.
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

    /** The number of control assignments the map holds; none until controls can be assigned. */
    int getNumAssignments() const noexcept                   { return 0; }

    /** "Name", "mapId" and the "Assignments" child into the tree, whose type the caller chose. */
    void writeToTree (juce::ValueTree&) const;

    /** Reads what writeToTree wrote; without restoreNameAndId the map keeps its own (as a copy does). */
    void restoreFromTree (const juce::ValueTree&, bool restoreNameAndId);

private:
    juce::uint32 mapId;
    juce::String name;
    DataModule* dataModule;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControllerMap)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerMap)
};
