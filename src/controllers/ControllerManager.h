#pragma once

#include "controllers/ControllerMap.h"
#include "controllers/VmControllable.h"

class DataModule;

/**
    The one owner of the project's controllers and controller maps; it keeps one map active. Built
    first of the data module's managers and cleared at once, so it always starts with the empty map
    "Default Controller Map" active. Its change message says that the active map changed. Weakly
    referenceable: controllables refer to it.
*/
class ControllerManager  : public juce::ChangeBroadcaster
{
public:
    explicit ControllerManager (DataModule&);
    ~ControllerManager() override;

    /** Deletes every map and makes a new, empty "Default Controller Map" active. */
    void clear();

    /** Makes the map the active one; null changes nothing. */
    void setActiveMap (ControllerMap*);
    ControllerMap* getActiveMap() const noexcept             { return activeMap.get(); }

    const juce::OwnedArray<ControllerMap>& getMaps() const noexcept  { return maps; }

    /** Deletes every map, last first; afterwards no map is active. */
    void removeAllMaps();

    /** Appends a new, empty map. */
    ControllerMap* addMap();

    /** The first map with the id, or null. */
    ControllerMap* findMapById (juce::uint32 mapId) const noexcept;

    /** A parameter was touched (a plug-in began a change gesture on it): it becomes the touch-and-turn
        target, which the touch-and-turn control drives from then on. */
    void parameterTouched (VmControllable* controllable, int parameterId, float value);

    /** The controllable touched last, or null when none was or it has gone. */
    VmControllable* getTouchAndTurnTarget() const noexcept   { return touchAndTurnTarget.get(); }
    int getTouchAndTurnTargetParameterId() const noexcept    { return touchAndTurnTargetParameterId; }

private:
    juce::OwnedArray<ControllerMap> maps;
    juce::WeakReference<ControllerMap> activeMap;
    juce::WeakReference<VmControllable> touchAndTurnTarget;
    int touchAndTurnTargetParameterId = 0;
    DataModule& dataModule;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControllerManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerManager)
};
