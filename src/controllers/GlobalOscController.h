#pragma once

#include "controllers/OscInputSocket.h"
#include "controllers/OscOutputSocket.h"
#include "processors/GlobalSnapshotListener.h"

#include <juce_events/juce_events.h>
#include <juce_osc/juce_osc.h>

namespace juce { class ApplicationCommandManager; }
class DataModule;

/**
    The global OSC remote: an OSC client runs the show through the program's OSC address space
    (handleGlobalOscMessage) and hears of tempo and global-snapshot changes at one destination.

    It listens only while it is switched on, on inputPort (1 to 65535) of the loopback address unless
    the user opened OSC to the network (OscInputSocket); feedback goes to hostIp and outputPort once
    both are usable.
    The data module owns it for the whole run; its settings belong to the project. Cue lists with OSC
    triggers hear every message it receives. Its change message says that it was switched, rebound or
    aimed elsewhere. Message thread only.
*/
class GlobalOscController  : public juce::OSCReceiver,
                             public juce::OSCSender,
                             public juce::ChangeBroadcaster,
                             private juce::ChangeListener,
                             private GlobalSnapshotListener
{
public:
    static constexpr int defaultInputPort = 50055;
    static constexpr int defaultOutputPort = 50056;

    /** Output ports below this leave the sender unconnected. */
    static constexpr int lowestOutputPort = 1000;

    explicit GlobalOscController (DataModule&);
    ~GlobalOscController() override;

    /** Switching on binds the input and aims the output; off closes both. Acts only when the value
        changes. */
    void setEnabled (bool shouldBeEnabled);

    /** A new input port; while switched on the receiver is bound to it at once. */
    void setInputPort (int port);

    /** A new feedback destination; while switched on the sender is aimed at it at once, and a
        destination without a host or with a port below lowestOutputPort leaves it disconnected. */
    void setOutputTarget (const juce::String& host, int port);

    /** While switched on, binds the input again on the address the listen setting now names; the
        setting is the user's, not the project's, so no change message follows. */
    void rebindInput();

    bool isInputConnected() const noexcept              { return inputConnected; }
    bool isOutputConnected() const noexcept             { return outputConnected; }

    /** Whether feedback goes out: the output is connected and its host has been found (it is looked
        up again until then, with a change message once found). */
    bool isOutputReachable() const noexcept             { return outputConnected && outputSocket.hasSocket(); }

    /** One OSC address per command registered with the manager, in the manager's order: "/Command/",
        the category without spaces, "/" and the short name without spaces and slashes. */
    static juce::StringArray createOscCommandAddresses (const juce::ApplicationCommandManager&);

    /** The host to send to: "localhost" may resolve to the IPv6 loopback, which our IPv4 sockets cannot
        reach, so it becomes 127.0.0.1. */
    static juce::String sendableHost (const juce::String& host);

    // Read and written by the project; changes take effect through the setters above.
    bool enabled = false;
    juce::String hostIp;
    int inputPort = defaultInputPort;
    int outputPort = defaultOutputPort;

    /** The address of every application command, set once at start-up when all are registered. */
    juce::StringArray commandAddresses;

private:
    void handleMessage (const juce::OSCMessage&, const juce::String& addressAsSent);

    /** The tempo, unless a cue list hears the remote's messages: its triggers count every one. */
    bool isValueMessage (const juce::OSCMessage&);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void globalSnapshotAdded (GlobalSnapshot*) override;
    void globalSnapshotRemoved (GlobalSnapshot*) override;
    void globalSnapshotsChanged() override;
    void globalSnapshotsCleared() override;
    void globalSnapshotRecalled (GlobalSnapshot*, int index) override;

    void bindInput();
    void connectOutput();
    void startListeningToModel();
    void stopListeningToModel();
    void sendSnapshotFeedback (const juce::String& address, GlobalSnapshot*, int index);
    void sendFeedback (const juce::OSCMessage&);

    DataModule& dataModule;
    OscInputSocket inputSocket { *this, "OSC remote",
                                 [this] (const juce::OSCMessage& m, const juce::String& addressAsSent) { handleMessage (m, addressAsSent); },
                                 true,
                                 [this] (const juce::OSCMessage& m) { return isValueMessage (m); } };
    OscOutputSocket outputSocket { *this };
    bool inputConnected = false, outputConnected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalOscController)
};
