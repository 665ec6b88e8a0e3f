#pragma once

#include "controllers/ControlListener.h"
#include "controllers/ControllerTransformOptions.h"

#include <juce_events/juce_events.h>

class VmController;

//==============================================================================
/**
    One control of a controller: a knob, fader, button or encoder of a device, an OSC address, a strip
    element of a surface. The controller decodes its input into a raw value and calls setValueFromInput;
    the control shapes it with its own transform and hands it to its listeners, above all the
    assignments that link it to parameters. Values coming back from a parameter arrive through
    setFeedbackValue, which each kind of control turns into an outgoing message.

    Owned by its controller; assignments and editors hold it weakly. Message thread only.
*/
class VmControl  : public juce::ChangeBroadcaster
{
public:
    /** The looks a controller gives its controls. */
    enum ControlStyle
    {
        knob = 0,
        fader,
        button,
        genericControl
    };

    explicit VmControl (VmController& owner);
    ~VmControl() override;

    //==============================================================================
    /** A value coming back from the driven parameter; the base shows nothing. */
    virtual void setFeedbackValue (float& value);

    /** The control's keys and its "ControlTransform" child into the tree its controller gives it. */
    virtual void writeToTree (juce::ValueTree&);
    virtual void restoreFromTree (const juce::ValueTree&);

    //==============================================================================
    /** The raw input of one decoded message, normally 0 to 1: shaped, handed to the listeners (the last
        added first) and, while quick assign is on, offered to it.
    */
    void setValueFromInput (float input);

    /** Adding a listener already listed, or null, adds nothing; both send a change message. */
    void addControlListener (ControlListener*);
    void removeControlListener (ControlListener*);
    int getNumControlListeners() const noexcept                 { return listeners.size(); }

    /** The first name a listener gives, in the order they were added, or empty text. */
    juce::String getAssignedParameterName();

    /** Whether each input sets what the control drives to a value of its own, so that a later input
        makes an earlier one not yet handled redundant: no toggle, no relative encoding and no listener
        that acts on each input. */
    bool takesAbsoluteValues();

    VmController& getController() const noexcept                { return owner; }
    ControllerTransformOptions& getTransform() noexcept         { return transform; }

    juce::uint32 getId() const noexcept                         { return id; }

    /** For controllers that number their own controls (a surface's strips), instead of a new id. */
    void setId (juce::uint32 newId) noexcept                    { id = newId; }

    /** A new id, as for controls and controllers: the millisecond counter plus a random number below
        300000, halved when the top bit of the sum is set. */
    static juce::uint32 createId();

    //==============================================================================
    juce::String name;
    int controlStyle = genericControl;

    /** Set and cleared by the editors' learn buttons; the controller takes the next suitable message. */
    bool learning = false;

    juce::String tag;

    /** Nothing goes back to the device while input arrives (the MIDI "Don't send while receiving"). */
    bool noFeedbackOnInput = false;

    /** Kept by the MIDI controller while it holds feedback back during input: the latest feedback
        value, which the hold's end sends, and whether the control was ever given one (a control never
        given a value sends nothing then: its initial 0 would move a motorised fader nobody set). */
    int feedbackHoldTicks = 0;
    float heldFeedbackValue = 0.0f;
    bool hasFeedbackValue = false;

private:
    ControllerTransformOptions transform;
    VmController& owner;
    juce::Array<ControlListener*> listeners;
    juce::uint32 id;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VmControl)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VmControl)
};
