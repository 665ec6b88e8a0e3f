#pragma once

#include "controllers/ControllerMap.h"
#include "controllers/VmController.h"
#include "controllers/VmControllable.h"

#include <functional>
#include <map>

class DataModule;

/**
    The one owner of the project's controllers and controller maps; it keeps one map active, finds
    controllables by id, links controls to parameters by quick assign and keeps the touch-and-turn
    target. Built first of the data module's managers and cleared at once, so it always starts with the
    empty map "Default Controller Map" active.

    Its change message says that the active map, the quick-assign state or the list of controllers
    changed. Weakly referenceable: controllables refer to it. Message thread only.
*/
class ControllerManager  : public juce::ChangeBroadcaster,
                           private juce::Timer
{
public:
    explicit ControllerManager (DataModule&);
    ~ControllerManager() override;

    /** Deletes every controller and map and makes a new, empty "Default Controller Map" active. */
    void clear();

    /** Deletes every map, then every controller (last first); afterwards no map is active. */
    void removeAllMapsAndControllers();

    //==============================================================================
    /** Disconnects the active map (also when it is the same one), connects the given one, sends a change
        message and tells every controller; null changes nothing. */
    void setActiveMap (ControllerMap*);

    /** Disconnects the active map and leaves no map active; sends a change message and tells every
        controller, as a change of map does. */
    void clearActiveMap();
    ControllerMap* getActiveMap() const noexcept             { return activeMap.get(); }

    const juce::OwnedArray<ControllerMap>& getMaps() const noexcept  { return maps; }

    /** Appends a new, empty map. */
    ControllerMap* addMap();

    /** Unless fewer than two maps are left: deletes the map (none when null or not one of these) and
        makes the first map active, whichever map was active before, with a change message. Returns
        false, changing nothing, when fewer than two maps are left. */
    bool removeMap (ControllerMap*);

    /** The first map with the id, or null. */
    ControllerMap* findMapById (juce::uint32 mapId) const noexcept;

    //==============================================================================
    /** Makes a controller of the kind named in a stored tree (its "ControllerType"). */
    using ControllerKind = std::function<std::unique_ptr<VmController> (DataModule&)>;

    /** Each controller kind registers itself under its type name. */
    void registerControllerKind (const juce::String& typeName, ControllerKind);

    /** Creates, appends and restores a controller from its stored tree; a type that names no registered
        kind creates nothing. keepNewId keeps the new uID (controller files), else the stored one is
        taken (projects). No change message. */
    VmController* createControllerFromTree (const juce::ValueTree&, bool keepNewId);

    /** Reads a controller file (outside input: through the bounded reader) and appends it as a new
        controller with a new uID; sends a change message also when the file adds nothing. Returns an
        error text, or empty text.
    */
    juce::String loadControllerFile (const juce::File&);

    /** "Load Controller From File": asks for a controller file in the home folder and loads it; a file
        that cannot be loaded adds nothing and shows no message, a cancelled chooser does nothing. */
    void userLoadControllerFile();

    /** Appends a controller the user made; sends a change message. */
    VmController* addController (std::unique_ptr<VmController>);

    /** Deletes a controller and its controls; their assignments stay, inert. */
    void removeController (VmController*);

    const juce::OwnedArray<VmController>& getControllers() const noexcept    { return controllers; }

    /** The control of a stored link: with a "ParentControllerId", the control "ControllerId" of that
        controller only; without one (0), the first control with that id in any controller. */
    VmControl* findStoredControl (const juce::ValueTree& link) const;

    //==============================================================================
    /** The chain, plug-in or processor with that id, or the program actions by theirs; else null. */
    VmControllable* findControllable (const juce::String& id) const;

    /** The program's actions register themselves here while they live; null: none. */
    void setProgramActions (VmControllable* actions) noexcept   { programActions = actions; }
    VmControllable* getProgramActions() const noexcept          { return programActions.get(); }

    //==============================================================================
    /** Quick assign links the next moved control to the next changed parameter; it ends itself 5 s after
        it was switched on or after its last link. */
    void toggleQuickAssign();
    bool isQuickAssignMode() const noexcept                  { return quickAssignMode; }

    /** A control received input; while quick assign is on it waits for a parameter. */
    void offerQuickAssignControl (VmControl&);

    /** A controllable's queued update was handed on; while quick assign is on it waits for a control. */
    void offerQuickAssignParameter (VmControllable&, int parameterId);

    //==============================================================================
    /** A parameter was touched: it becomes the touch-and-turn target, and the control mapped to touch
        and turn in the active map shows its value. */
    void parameterTouched (VmControllable* controllable, int parameterId, float value);

    /** The controllable touched last, or null when none was or it has gone. */
    VmControllable* getTouchAndTurnTarget() const noexcept   { return touchAndTurnTarget.get(); }
    int getTouchAndTurnTargetParameterId() const noexcept    { return touchAndTurnTargetParameterId; }

    //==============================================================================
    /** While a project is read, the controllers are shown nothing: values, their texts and parameter
        names would go out once for each step of the load, each time with another state. Holds nest.
        The last release waits for the messages posted before it (the feedback queued meanwhile, which
        is dropped), then shows every control of the active map its parameter's value and tells every
        controller the map, once.
    */
    void holdFeedback() noexcept                             { ++feedbackHolds; }
    void releaseFeedback();
    bool isHoldingFeedback() const noexcept                  { return feedbackHolds > 0; }

    /** Holds the controllers' feedback for its lifetime. */
    struct ScopedFeedbackHold
    {
        explicit ScopedFeedbackHold (ControllerManager& m) : manager (m)   { manager.holdFeedback(); }
        ~ScopedFeedbackHold()                                              { manager.releaseFeedback(); }

        ControllerManager& manager;
        JUCE_DECLARE_NON_COPYABLE (ScopedFeedbackHold)
    };

    /** The program action "Touch'n Turn": its controllable id and parameter. */
    static constexpr int touchAndTurnParameterId = 0x201401;
    static const juce::String programActionsId;

private:
    void timerCallback() override;
    void makeActive (ControllerMap*);
    void quickAssignLink();
    void clearQuickAssignState();
    void showActiveMap();

    int quickAssignTicks = 0;
    juce::OwnedArray<VmController> controllers;
    juce::OwnedArray<ControllerMap> maps;
    juce::WeakReference<ControllerMap> activeMap;
    DataModule& dataModule;
    std::map<juce::String, ControllerKind> controllerKinds;

    bool quickAssignMode = false;

    // Held weakly: any of them may be deleted while it is pending or the last link.
    juce::WeakReference<VmControllable> pendingControllable, lastControllable, touchAndTurnTarget;
    juce::WeakReference<VmControl> pendingControl, lastControl;
    juce::WeakReference<VmControllable> programActions;
    int touchAndTurnTargetParameterId = 0;
    int pendingParameterId = 0;
    int lastParameterId = 0;
    int feedbackHolds = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControllerManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerManager)
};
