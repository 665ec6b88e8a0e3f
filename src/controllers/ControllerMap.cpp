/*
 * Links controls to parameters by id, holding each link as an owned assignment beside a table of
 * select flags per controllable. New links enter through addAssignment, whether they come from a
 * preset, a saved tree or the copy to other processors, so duplicates are caught and the flag is
 * copied in one place. Whether a new link goes live depends on the controller manager's active
 * map, asked afresh each time. A flag must be in the table before its link is added, because the
 * link takes its copy at that moment.
 */
#include "controllers/ControllerMap.h"

#include "app/DataModule.h"
#include "controllers/ControllerManager.h"
#include "controllers/ControllerTreeIDs.h"
#include "controllers/ItemListTree.h"
#include "controllers/VmController.h"
#include "processors/ChainManager.h"
#include "processors/ProcessorManager.h"

// The random part, 0 to 299999 ms, keeps maps made within the same millisecond from regularly
// sharing an id. The sum is unsigned, so it wraps instead of overflowing.
ControllerMap::ControllerMap (DataModule& dm)
    : mapId (juce::Time::getMillisecondCounter() + (juce::uint32) juce::Random::getSystemRandom().nextInt (300000)),
      dataModule (&dm)
{
}

ControllerMap::~ControllerMap()
{
    // Weak references to the map must read null before the assignments go, so nothing reached
    // during their destruction can find a half-destroyed map through one.
    masterReference.clear();

    for (int i = assignments.size(); --i >= 0;)
        assignments.remove (i);
}

//==============================================================================
ControlAssignment* ControllerMap::addAssignment (VmControl* control, const juce::String& controllableId, int parameterId)
{
    jassert (control != nullptr);

    // A repeated link creates no second assignment and sends no change message; in the active map
    // it only shows its value again.
    if (auto* existing = findAssignment (control, controllableId, parameterId))
    {
        if (isActive())
            existing->sendCurrentValue (nullptr);

        return existing;
    }

    auto* controllable = dataModule->getControllerManager().findControllable (controllableId);

    if (control == nullptr || controllable == nullptr)
        return nullptr;

    // The array owns the assignment; the returned pointer is valid until the map removes it.
    auto* assignment = assignments.add (std::make_unique<ControlAssignment> (control, controllable, parameterId));

    auto& transform = assignment->getTransform();
    transform.selectMode = getSelectMode (controllableId);
    transform.receivedInput = control->getTransform().receivedInput;

    // Only the active map drives parameters and shows them: another one's links wait, silent, until it
    // becomes active. The link shows its value and its controller hears of it once, with the select
    // mode already in place.
    if (isActive())
        assignment->connect();

    // Change messages are delivered asynchronously and pending ones merge, so a loop that adds
    // many links does not call the listeners once per link.
    sendChangeMessage();
    return assignment;
}

ControlAssignment* ControllerMap::findAssignment (VmControl* control, const juce::String& controllableId, int parameterId) const
{
    for (auto* assignment : assignments)
        if (assignment->getControl() == control
             && assignment->getControllableId() == controllableId
             && assignment->getParameterId() == parameterId)
            return assignment;

    return nullptr;
}

bool ControllerMap::hasAssignment (VmControl* control, const juce::String& controllableId, int parameterId) const
{
    return findAssignment (control, controllableId, parameterId) != nullptr;
}

void ControllerMap::removeAssignmentsWhere (std::function<bool (ControlAssignment&)> matches)
{
    // Runs from the back because a removal shifts the later entries down: going forwards, removing
    // index 2 would move the old index 3 into its place and skip it.
    for (int i = assignments.size(); --i >= 0;)
        if (matches (*assignments.getUnchecked (i)))
            assignments.remove (i);
}

void ControllerMap::removeAssignmentsForControllable (const juce::String& controllableId)
{
    removeAssignmentsWhere ([&] (ControlAssignment& a) { return a.getControllableId() == controllableId; });
    sendChangeMessage();
}

void ControllerMap::removeAssignment (ControlAssignment* assignment)
{
    // The check compares addresses without touching the object, so a null or foreign pointer ends
    // here and listeners get no message about an unchanged map.
    if (! assignments.contains (assignment))
        return;

    assignments.removeObject (assignment);
    sendChangeMessage();
}

void ControllerMap::removeAssignmentsForControl (VmControl* control)
{
    // Unlike removal by controllable, this sends no change message.
    removeAssignmentsWhere ([control] (ControlAssignment& a) { return a.getControl() == control; });
}

bool ControllerMap::isActive() const
{
    return dataModule->getControllerManager().getActiveMap() == this;
}

void ControllerMap::connectAssignments()
{
    // Each shows its value; the controllers hear of the new map as a whole.
    for (auto* assignment : assignments)
        if (assignment->join())
            assignment->sendCurrentValue (nullptr);
}

void ControllerMap::disconnectAssignments()
{
    for (auto* assignment : assignments)
        assignment->disconnect();
}

juce::Array<ControlAssignment*> ControllerMap::getAssignmentsForControllable (const juce::String& controllableId) const
{
    // The list is a copy but its pointers still belong to the map, so a removal leaves the
    // matching ones dangling.
    juce::Array<ControlAssignment*> found;

    for (auto* assignment : assignments)
        if (assignment->getControllableId() == controllableId)
            found.add (assignment);

    return found;
}

bool ControllerMap::getSelectMode (const juce::String& controllableId) const
{
    return selectModeTable.contains (controllableId) && selectModeTable[controllableId];
}

void ControllerMap::setSelectMode (const juce::String& controllableId, bool onlyIfSelected)
{
    // The flag outlives the links: removing a controllable's assignments leaves its entry, and a
    // link added later starts with it.
    selectModeTable.set (controllableId, onlyIfSelected);
}

void ControllerMap::setSelectModeWithAssignments (const juce::String& controllableId, bool onlyIfSelected)
{
    // The table serves links added later, the loop those that already exist.
    setSelectMode (controllableId, onlyIfSelected);

    for (auto* assignment : getAssignmentsForControllable (controllableId))
        assignment->getTransform().selectMode = onlyIfSelected;
}

void ControllerMap::applyToAllOfSameType (const juce::String& sourceId)
{
    auto* source = dataModule->getControllerManager().findControllable (sourceId);

    if (source == nullptr)
        return;

    const auto type = source->getControllableType();
    // These pointers stay usable while the loop below adds and removes links: the array stores
    // pointers, so its growth moves no assignment.
    const auto links = getAssignmentsForControllable (sourceId);
    auto& processors = dataModule->getProcessorManager();
    const auto& candidates = type == "ProcessorChain" ? processors.getChainManager().getChains()
                                                      : processors.getPlugins();

    setSelectModeWithAssignments (sourceId, true);

    for (const auto& target : candidates)
    {
        // Skipping the source also protects the links being copied, as the removal below would
        // delete them.
        if (target.get() == source || target->getControllableType() != type)
            continue;

        const auto targetId = target->getControllableId();
        // The order matters: the old links go first so that none is found as a duplicate, and the
        // flag is set before addAssignment copies it into the new ones.
        removeAssignmentsForControllable (targetId);
        setSelectMode (targetId, true);

        for (auto* link : links)
            if (auto* control = link->getControl())
                addAssignment (control, targetId, link->getParameterId());
    }
}

//==============================================================================
void ControllerMap::writeToTree (juce::ValueTree& tree) const
{
    using namespace ControllerTreeIDs;

    tree.setProperty (nameId, name, nullptr);
    // Widened to 64 bits because a stored property has no unsigned 32-bit form: 3000000000 stays
    // positive and comes back unchanged through the casts in restoreFromTree.
    tree.setProperty (mapIdId, (juce::int64) mapId, nullptr);

    tree.appendChild (createItemListTree (assignmentsType, assignmentType, assignments), nullptr);
}

// Adds to what the map holds and clears nothing first. An entry for a link that is already
// present, or that appears twice in the tree, reaches the same assignment, and the later transform
// is restored over the earlier one.
void ControllerMap::restoreFromTree (const juce::ValueTree& tree, bool restoreNameAndId)
{
    using namespace ControllerTreeIDs;

    if (! tree.isValid())
        return;

    if (restoreNameAndId)
    {
        name = tree.getProperty (nameId, name).toString();
        mapId = (juce::uint32) (juce::int64) tree.getProperty (mapIdId, (juce::int64) 0);
    }

    auto& manager = dataModule->getControllerManager();

    // Without an assignments child the tree found is invalid and the loop runs zero times.
    for (const auto& entry : tree.getChildWithName (assignmentsType))
    {
        const auto id = entry.getProperty (controllableId, juce::String()).toString();

        // The flag survives even when the link itself is dropped below.
        if ((bool) entry.getProperty (selectModeId, false))
            setSelectMode (id, true);

        auto* control = manager.findStoredControl (entry);

        if (control == nullptr)
            continue;

        if (auto* assignment = addAssignment (control, id, entry.getProperty (parameterId, 0)))
            assignment->restoreTransform (entry);
    }
}
