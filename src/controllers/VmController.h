#pragma once

#include "controllers/ControllerMapPresetList.h"
#include "controllers/PingSender.h"
#include "controllers/VmControl.h"

class ControllerMap;
class DataModule;

//==============================================================================
/**
    The base of every controller kind: one device or remote program with its controls, its map presets
    and a keep-alive timer. The kinds supply the device side: their type names, new controls, sending
    feedback to the device and the reactions to texts, assignments, maps and pings.

    Owned by the controller manager; weakly referenceable. Message thread only. Sends a change message
    when a control is added or removed.
*/
class VmController  : public juce::ChangeBroadcaster,
                      public juce::ChangeListener
{
public:
    /** A controller with a new uID, no controls, no presets and its ping timer stopped. The data
        module may be null where no manager is wanted (a controller on its own). */
    explicit VmController (DataModule*);
    ~VmController() override;

    //==============================================================================
    /** "Midi Controller", "MackieMCU", "OSC Controller" or "Companion"; stored as "ControllerType". */
    virtual juce::String getTypeName() = 0;

    /** "MIDI" or "OSC". */
    virtual juce::String getShortTypeName() = 0;

    /** Makes a new control of this kind in the given VmControl::ControlStyle and appends it. */
    virtual VmControl* addControl (int style) = 0;

    /** Sends a feedback value to the device. */
    virtual void sendValueToControl (VmControl&, float& value) = 0;

    /** The common keys, controls, presets and ping settings; kinds call this first and add their own. */
    virtual void writeToTree (juce::ValueTree&);

    /** Reads what writeToTree wrote. Unless keepNewId, the stored uID replaces the one made at
        construction; the map presets are pointed at this controller's uID either way. Restored controls
        are appended after those already there.
    */
    virtual void restoreFromTree (const juce::ValueTree&, bool keepNewId);

    virtual void controlValueTextChanged (VmControl&, const juce::String&)  {}
    virtual void controlAssignmentChanged (VmControl&)                     {}
    virtual void controllerMapChanged (ControllerMap*)                     {}
    virtual void touchAndTurnTargetChanged (const juce::String&)           {}
    virtual void sendPing()                                                {}

    /** Pings from the controller's own timer. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    //==============================================================================
    /** Writes the controller file (a "VMController" tree stream) to a temporary file beside the target
        and then replaces the target, so that a failed write leaves any old file intact. Returns an
        error text, or empty text on success.
    */
    juce::String saveToFile (const juce::File&);

    /** Asks for a controller file ("Save Controller", warning before replacing one) and saves to it;
        a failure is shown in a message box, a cancelled chooser does nothing. */
    void userSaveToFile();

    //==============================================================================
    /** Takes ownership of the control, appends it and sends a change message. */
    VmControl* addControl (std::unique_ptr<VmControl>);

    /** Deletes the control (its assignments stay, inert) and sends a change message; null does nothing. */
    void removeControl (VmControl*);

    /** Deletes every control, last first, without a change message (a restore replacing them). */
    void removeAllControls();

    const juce::OwnedArray<VmControl>& getControls() const noexcept    { return controls; }

    /** The first control with the id, or null. */
    VmControl* findControl (juce::uint32 controlId) const noexcept;

    juce::uint32 getUid() const noexcept                        { return uID; }
    DataModule* getDataModule() const noexcept                  { return dataModule; }
    PingSender& getPingSender() noexcept                        { return pingSender; }
    ControllerMapPresetList& getMapPresets() noexcept           { return mapPresets; }

    juce::String name;

private:
    void restoreControls (const juce::ValueTree& parent);
    void restoreMapPresets (const juce::ValueTree& presets);

    juce::OwnedArray<VmControl> controls;
    PingSender pingSender;
    DataModule* dataModule;
    juce::uint32 uID;
    ControllerMapPresetList mapPresets { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (VmController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VmController)
};
