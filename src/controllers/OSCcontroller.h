#pragma once

#include "controllers/OSCcontrol.h"
#include "controllers/OscAddressMatcher.h"
#include "controllers/OscInputSocket.h"
#include "controllers/OscOutputSocket.h"
#include "controllers/VmController.h"
#include "cues/CueListListener.h"
#include "processors/GlobalSnapshotListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ControllerManager;

//==============================================================================
/**
    A control surface that talks OSC over UDP: a device or an app on a tablet. A message drives every
    control whose address it matches and is then handled as a remote command (handleGlobalOscMessage),
    so every OSC controller is a remote of the whole program on its own ports. Controls get their
    feedback as float values; pings, quick-assign and touch'n turn states, and the snapshot, view-set and
    cue-list changes go to the controller's host and output port.

    It listens on inputPort (1 to 65535, else not at all) of the loopback address unless this
    controller accepts input from the network or the user opened OSC to the network (OscInputSocket).
    Owned by the controller manager. Message thread only.
*/
class OSCcontroller  : public VmController,
                       public juce::OSCReceiver,
                       public juce::OSCSender,
                       private GlobalSnapshotListener,
                       private juce::ActionListener,
                       private CueListListener
{
public:
    static inline const juce::String typeName { "OSC Controller" };

    explicit OSCcontroller (DataModule&);
    ~OSCcontroller() override;

    /** Lets the controller manager recreate OSC controllers from stored trees. */
    static void registerKind (ControllerManager&);

    juce::String getTypeName() override                   { return typeName; }
    juce::String getShortTypeName() override              { return "OSC"; }

    using VmController::addControl;

    /** A new OSCcontrol at "/Velmora", named after its style; faders get the exponential curve. */
    VmControl* addControl (int style) override;

    /** The value as a float to the control's address. */
    void sendValueToControl (VmControl&, float& value) override;

    /** The base keys, then "OSCInPort", "OSCOutPort", "OSChostIp", "PingAddress" and
        "OSCAcceptFromNetwork". */
    void writeToTree (juce::ValueTree&) override;

    /** The base's, the ping address, ports and host; then it connects and sends the remote state. */
    void restoreFromTree (const juce::ValueTree&, bool keepNewId) override;

    /** Pings, and the quick-assign state from the controller manager. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void touchAndTurnTargetChanged (const juce::String& parameterName) override;
    void sendPing() override;

    /** The view-set list and then the global snapshot list, when the sender is connected. */
    virtual void sendRemoteState();

    //==============================================================================
    /** Binds the receiver to the port unless it is the present one. */
    void setInputPort (int port);

    /** Aims the sender at the host and port unless both are the present ones. */
    void setOutputTarget (const juce::String& host, int port);

    /** Listens on every interface instead of the loopback address alone; rebinds when it changes. */
    void setAcceptFromNetwork (bool);
    bool acceptsFromNetwork() const noexcept              { return acceptFromNetwork; }

    /** Connects receiver and sender again with the stored ports and host. */
    void reconnect();

    /** A typed keep-alive address, cleaned as a control's is ("/" when nothing is left: no ping), and
        the ping message rebuilt with the ping settings' argument. */
    void setPingAddress (const juce::String&);

    const juce::OSCAddressPattern& getPingAddress() const noexcept   { return pingAddress; }
    const juce::OSCMessage& getPingMessage() const noexcept          { return pingMessage; }

    const juce::String& getHostIp() const noexcept        { return hostIp; }
    int getInputPort() const noexcept                     { return inputPort; }
    int getOutputPort() const noexcept                    { return outputPort; }
    bool isInputConnected() const noexcept                { return inputConnected; }
    bool isOutputConnected() const noexcept               { return outputConnected; }

    /** A port the controller binds or sends to: 1 to 65535. Port 0 would bind a free port of the
        system's choosing and look connected. */
    static bool isUsablePort (int port) noexcept          { return port >= 1 && port <= 65535; }

    /** The local port the receiver is bound to, -1 when none. */
    int getBoundInputPort() const noexcept                { return inputSocket.getBoundPort(); }

    /** The address of every application command, as the remote has them. */
    juce::StringArray commandAddresses;

protected:
    /** Sends only while the sender is connected. */
    void sendWhenConnected (const juce::OSCMessage&);

    /** The address the receiver binds; Companion always takes the loopback address. */
    virtual juce::String getListenAddress() const;

    void handleMessage (const juce::OSCMessage&);

private:
    void bindInput();
    void connectOutput();
    void learn (OSCcontrol&, const juce::OSCMessage&);

    /** The OSC controls in list order, and for each whether the pattern matches its address. */
    std::vector<std::pair<OSCcontrol*, bool>> matchControls (const juce::OSCAddressPattern&);

    /** One float to a plain address that the dispatcher takes no command from, driving only controls that
        take absolute values, while none is learning. */
    bool isValueMessage (const juce::OSCMessage&);

    void globalSnapshotAdded (GlobalSnapshot*) override;
    void globalSnapshotRemoved (GlobalSnapshot*) override;
    void globalSnapshotsChanged() override;
    void globalSnapshotsCleared() override;
    void globalSnapshotRenamed (int id, int index, const juce::String& name) override;
    void globalSnapshotRecalled (GlobalSnapshot*, int index) override;
    void globalSnapshotMoved() override;
    void actionListenerCallback (const juce::String&) override;
    void cueListChanged (int changeType, int value) override;

    void sendSnapshotMessage (const juce::String& address, GlobalSnapshot*);

    DataModule& dataModule;
    OscInputSocket inputSocket { *this, "OSC controller",
                                 [this] (const juce::OSCMessage& m, const juce::String&) { handleMessage (m); },
                                 false,
                                 [this] (const juce::OSCMessage& m) { return isValueMessage (m); } };
    std::unique_ptr<OscAddressMatcher> controlMatcher;
    OscOutputSocket outputSocket { *this };
    juce::OSCAddressPattern pingAddress { "/" };
    juce::OSCMessage pingMessage { pingAddress };
    juce::String hostIp;
    int inputPort = 0, outputPort = 0;
    bool inputConnected = false, outputConnected = false, acceptFromNetwork = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCcontroller)
};
