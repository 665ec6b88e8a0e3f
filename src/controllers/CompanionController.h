#pragma once

#include "controllers/OSCcontroller.h"

/**
    The bridge to the Companion control-surface application on this machine: an OSC controller on
    127.0.0.1, in on 8010 and out to 8011, with 24 generic buttons and 4 rotaries at fixed "/Companion/"
    addresses. Besides what every OSC controller sends it tells Companion, as text, the parameter each
    control drives, that parameter's value and the tempo. Message thread only.
*/
class CompanionController  : public OSCcontroller
{
public:
    static inline const juce::String typeName { "Companion" };
    static constexpr int companionInputPort = 8010, companionOutputPort = 8011;
    static constexpr int numButtons = 24, numRotaries = 4;

    explicit CompanionController (DataModule&);
    ~CompanionController() override;

    static void registerKind (ControllerManager&);

    juce::String getTypeName() override                   { return typeName; }

    /** The stored controls replace the built-in ones. */
    void restoreFromTree (const juce::ValueTree&, bool keepNewId) override;

    /** "/Companion/ControllerValues" with the control's tag and the text. */
    void controlValueTextChanged (VmControl&, const juce::String& text) override;

    /** "/Companion/ControllerNames" with the control's tag and the name of the parameter it drives. */
    void controlAssignmentChanged (VmControl&) override;

    /** The names of every control. */
    void controllerMapChanged (ControllerMap*) override;

    /** The lists, then the tempo. */
    void sendRemoteState() override;

protected:
    /** Companion runs on this machine: the loopback address whatever the setting says. */
    juce::String getListenAddress() const override        { return OscInputSocket::loopbackAddress; }

    /** The tempo on every change of the transport, else as every OSC controller. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void sendTempo();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompanionController)
};
