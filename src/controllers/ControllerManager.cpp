/*
 * Owns the controllers and maps and decides which map's assignments are connected. Changes of the
 * active map run through makeActive, which disconnects the old map, connects the new one and then
 * informs listeners and controllers. Stored trees become controllers through a table of factories
 * keyed by type name, which must be filled before a tree of that kind is read. Quick assign
 * collects a control and a parameter in either order and links them in the active map, with a
 * timer to end the mode. A count of feedback holds keeps the controllers quiet until the last hold
 * has been released.
 */
#include "controllers/ControllerManager.h"

#include "app/BoundedTreeReader.h"
#include "app/DataModule.h"
#include "app/UserDialogs.h"
#include "controllers/ControllerTreeIDs.h"
#include "controllers/MackieMCU.h"
#include "controllers/MidiController.h"
#include "controllers/ProgramActionControl.h"
#include "processors/ChainManager.h"
#include "processors/ProcessorManager.h"

// Compared with a controllable's id in parameterTouched and with a controllable's type in
// ControlAssignment::takesAbsoluteValues, so the program actions have to report this text for
// both.
const juce::String ControllerManager::programActionsId ("ProgramActions");

namespace
{
    constexpr int quickAssignTickMs = 1000;
    // Five ticks of 1000 ms make the 5 s; the count restarts at each link, although the timer
    // itself runs on.
    constexpr int quickAssignTimeoutTicks = 5;

    // A controller file holds a handful of controls and presets: far below these.
    BoundedTreeReader::Limits controllerFileLimits()
    {
        BoundedTreeReader::Limits limits;
        limits.maxBytes = 64 * 1024 * 1024;
        limits.maxTreeDepth = 32;
        limits.maxArrayDepth = 4;
        return limits;
    }
}

ControllerManager::ControllerManager (DataModule& dm)
    : dataModule (dm)
{
    // The factories capture nothing and receive the data module when a controller is made. No map
    // exists after construction; clear() adds the first one.
    registerControllerKind (MidiController::typeName, [] (DataModule& d) { return std::make_unique<MidiController> (&d); });
    registerControllerKind (MackieMCU::typeName, [] (DataModule& d) { return std::make_unique<MackieMCU> (&d); });
}

ControllerManager::~ControllerManager()
{
    // Cleared first, so that a callback still queued by releaseFeedback, or an object that refers
    // here weakly, finds null while the maps and controllers are being deleted.
    masterReference.clear();
    touchAndTurnTarget = nullptr;
    activeMap = nullptr;
    removeAllMapsAndControllers();
    stopTimer();
}

void ControllerManager::clear()
{
    removeAllMapsAndControllers();

    auto* map = addMap();
    map->setName ("Default Controller Map");
    map->sendChangeMessage();

    setActiveMap (map);
}

void ControllerManager::removeAllMapsAndControllers()
{
    // Maps go first, so their assignments can take themselves off the control listener lists while
    // the controls still exist.
    for (int i = maps.size(); --i >= 0;)
        maps.remove (i);

    for (int i = controllers.size(); --i >= 0;)
        controllers.remove (i);
}

//==============================================================================
void ControllerManager::setActiveMap (ControllerMap* map)
{
    if (map != nullptr)
        makeActive (map);
}

void ControllerManager::clearActiveMap()
{
    makeActive (nullptr);
}

void ControllerManager::makeActive (ControllerMap* map)
{
    // Needed even when the same map is activated again: its assignments leave their lists before
    // connectAssignments joins them once more.
    if (auto* previous = activeMap.get())
        previous->disconnectAssignments();

    activeMap = map;

    if (map != nullptr)
        map->connectAssignments();

    sendChangeMessage();

    // The map change names every control at once; a hold does it when it ends.
    if (! isHoldingFeedback())
        for (auto* controller : controllers)
            controller->controllerMapChanged (map);
}

void ControllerManager::releaseFeedback()
{
    jassert (feedbackHolds > 0);

    // After the feedback already queued, which the hold still drops.
    juce::MessageManager::callAsync ([self = juce::WeakReference<ControllerManager> (this)]
    {
        if (self != nullptr && --self->feedbackHolds == 0)
            self->showActiveMap();
    });
}

void ControllerManager::showActiveMap()
{
    auto* map = activeMap.get();

    // Without an active map no values are sent, but the controllers are still told, with null.
    if (map != nullptr)
        for (auto* assignment : map->getAssignments())
            assignment->sendCurrentValue (nullptr);

    for (auto* controller : controllers)
        controller->controllerMapChanged (map);
}

ControllerMap* ControllerManager::addMap()
{
    return maps.add (new ControllerMap (dataModule));
}

bool ControllerManager::removeMap (ControllerMap* map)
{
    if (maps.size() < 2)
        return false;

    if (maps.contains (map))
    {
        // Assignments are disconnected while the map is still alive. Once it is deleted the weak
        // activeMap reads null, so makeActive below has no previous map to disconnect; if another
        // map was active, makeActive disconnects that one.
        if (map == activeMap.get())
            map->disconnectAssignments();

        maps.removeObject (map);
    }

    makeActive (maps.getFirst());
    return true;
}

ControllerMap* ControllerManager::findMapById (juce::uint32 mapId) const noexcept
{
    for (auto* map : maps)
        if (map->getMapId() == mapId)
            return map;

    return nullptr;
}

//==============================================================================
void ControllerManager::registerControllerKind (const juce::String& typeName, ControllerKind kind)
{
    jassert (kind != nullptr);
    // Registering a name again replaces the earlier factory.
    controllerKinds[typeName] = std::move (kind);
}

VmController* ControllerManager::createControllerFromTree (const juce::ValueTree& tree, bool keepNewId)
{
    // A tree without a type counts as "generic", which yields a controller only if a kind was
    // registered under that name.
    const auto typeName = tree.getProperty (ControllerTreeIDs::controllerTypeId, "generic").toString();
    const auto kind = controllerKinds.find (typeName);

    if (kind == controllerKinds.end())
        return nullptr;

    // The array owns the controller before it is restored; the returned pointer is only a view and
    // must not be deleted by the caller.
    auto* controller = controllers.add (kind->second (dataModule));
    controller->restoreFromTree (tree, keepNewId);
    return controller;
}

juce::String ControllerManager::loadControllerFile (const juce::File& file)
{
    // Run on the spot as a lambda so that each of its returns, failed or not, still reaches the
    // change message below.
    const auto error = [&]() -> juce::String
    {
        const auto result = BoundedTreeReader::readFile (file, ControllerTreeIDs::controllerFileType, controllerFileLimits());
        const auto fileName = file.getFullPathName();

        switch (result.status)
        {
            case BoundedTreeReader::unreadable:  return "The controller file " + fileName + " could not be read.";
            case BoundedTreeReader::otherKind:   return fileName + " is not a controller file.";
            case BoundedTreeReader::damaged:     return "The controller file " + fileName + " is damaged: " + result.problem + ".";
            case BoundedTreeReader::ok:          break;
        }

        // The new uID keeps two loads of one file apart; with equal ids findStoredControl would
        // stop at the first controller that has the control.
        if (createControllerFromTree (result.tree, true) == nullptr)
            return "The controller file " + fileName + " holds a kind of controller this program does not know.";

        return {};
    }();

    sendChangeMessage();
    return error;
}

void ControllerManager::userLoadControllerFile()
{
    // The manager goes with its data module, which may be closed while the chooser is open.
    UserDialogs::getCurrent().chooseFileToOpen ("Load Controller From File", juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                "*.ctrl2", [self = juce::WeakReference<ControllerManager> (this)] (const juce::File& file)
    {
        // A file that cannot be used adds nothing and is not reported.
        if (self != nullptr)
            self->loadControllerFile (file);
    });
}

VmController* ControllerManager::addController (std::unique_ptr<VmController> controller)
{
    auto* added = controllers.add (std::move (controller));
    sendChangeMessage();
    return added;
}

void ControllerManager::removeController (VmController* controller)
{
    // Assignments to its controls need no clean-up here, since they hold the control weakly and
    // find null from now on.
    controllers.removeObject (controller);
    sendChangeMessage();
}

VmControl* ControllerManager::findStoredControl (const juce::ValueTree& link) const
{
    // Reverses the widening done in ControlAssignment::writeToTree. A link without the property
    // gives 0, which the loop below takes as "any controller".
    const auto parentId = (juce::uint32) (juce::int64) link.getProperty (ControllerTreeIDs::parentControllerId, 0);
    const auto controlId = (juce::uint32) (juce::int64) link.getProperty (ControllerTreeIDs::controllerId, 0);

    for (auto* controller : controllers)
        if (parentId == 0 || controller->getUid() == parentId)
            if (auto* control = controller->findControl (controlId))
                return control;

    return nullptr;
}

//==============================================================================
VmControllable* ControllerManager::findControllable (const juce::String& id) const
{
    // The first match wins, in the order program actions, chains, processors, so an id has to be
    // unique across all three.
    if (auto* actions = programActions.get())
        if (auto* found = actions->findControllable (id))
            return found;

    auto& processors = dataModule.getProcessorManager();

    for (const auto& chain : processors.getChainManager().getChains())
        if (auto* found = chain->findControllable (id))
            return found;

    for (const auto& processor : processors.getProcessors())
        if (processor->getControllableId() == id)
            return processor.get();

    return nullptr;
}

//==============================================================================
void ControllerManager::clearQuickAssignState()
{
    // lastParameterId may keep its old value: it counts only together with lastControllable, and a
    // null one matches no offered controllable.
    pendingControl = nullptr;
    pendingControllable = nullptr;
    lastControl = nullptr;
    lastControllable = nullptr;
    pendingParameterId = 0;
}

void ControllerManager::toggleQuickAssign()
{
    // Cleared on switching off as well as on, so a half-made pair never carries over into the next
    // session.
    clearQuickAssignState();
    quickAssignTicks = 0;
    quickAssignMode = ! quickAssignMode;

    if (quickAssignMode)
        startTimer (quickAssignTickMs);
    else
        stopTimer();

    sendChangeMessage();
}

void ControllerManager::timerCallback()
{
    // Ticks 1 to 4 return here; the fifth ends the mode.
    if (++quickAssignTicks < quickAssignTimeoutTicks)
        return;

    clearQuickAssignState();
    quickAssignTicks = 0;
    quickAssignMode = false;
    stopTimer();
    sendChangeMessage();
}

void ControllerManager::offerQuickAssignControl (VmControl& control)
{
    if (! quickAssignMode)
        return;

    // A later control replaces one still waiting, so the one moved last gets the link.
    pendingControl = &control;
    quickAssignLink();
}

void ControllerManager::offerQuickAssignParameter (VmControllable& controllable, int parameterId)
{
    if (! quickAssignMode)
        return;

    pendingControllable = &controllable;
    pendingParameterId = parameterId;
    quickAssignLink();
}

void ControllerManager::quickAssignLink()
{
    auto* control = pendingControl.get();
    auto* controllable = pendingControllable.get();

    // Whichever half arrives first waits here for the other.
    if (control == nullptr || controllable == nullptr)
        return;

    // The pair linked last takes part in no further link until another one has been made.
    if (control == lastControl.get() || (controllable == lastControllable.get() && pendingParameterId == lastParameterId))
        return;

    auto* map = activeMap.get();

    if (map == nullptr)
        return;

    // A quick-assigned control ends up with this one parameter in the map; other controls that
    // drive the same parameter keep their assignments.
    map->removeAssignmentsForControl (control);
    map->addAssignment (control, controllable->getControllableId(), pendingParameterId);

    lastControl = control;
    lastControllable = controllable;
    lastParameterId = pendingParameterId;
    pendingControl = nullptr;
    pendingControllable = nullptr;
    // Gives the user another full time-out for the next pair.
    quickAssignTicks = 0;
}

//==============================================================================
void ControllerManager::parameterTouched (VmControllable* controllable, int parameterId, float value)
{
    // Recorded before the map is looked at, so the target is known even with no map active or
    // during a feedback hold.
    touchAndTurnTarget = controllable;
    touchAndTurnTargetParameterId = parameterId;

    auto* map = activeMap.get();

    if (map == nullptr)
        return;

    for (auto* assignment : map->getAssignments())
    {
        // Both have to match, as the other program actions share the controllable id and differ
        // only in the parameter.
        if (assignment->getControllableId() != programActionsId || assignment->getParameterId() != touchAndTurnParameterId)
            continue;

        assignment->sendFeedback (touchAndTurnParameterId, nullptr, {}, value);

        // sendFeedback checks the hold itself; this direct call to the controller does not pass
        // through it and needs its own check.
        if (auto* control = assignment->getControl(); control != nullptr && ! isHoldingFeedback())
            control->getController().touchAndTurnTargetChanged (assignment->getAssignedParameterName());

        // Only the first matching assignment in the map is served, even if its control has gone.
        return;
    }
}
