#include "controllers/GlobalOscController.h"
#include "controllers/GlobalOscMessageHandler.h"
#include "app/DataModule.h"
#include "app/VmOSCcommand.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"
#include "processors/GlobalSnapshotList.h"

#include <juce_gui_basics/juce_gui_basics.h>

GlobalOscController::GlobalOscController (DataModule& dm)  : dataModule (dm)
{
    // The status shows whether feedback can go out.
    outputSocket.onLateOpen = [this] { sendChangeMessage(); };
}

GlobalOscController::~GlobalOscController()
{
    stopListeningToModel();
    inputSocket.close();
    outputSocket.close();
}

//==============================================================================
void GlobalOscController::setEnabled (bool shouldBeEnabled)
{
    if (enabled == shouldBeEnabled)
        return;

    enabled = shouldBeEnabled;

    if (enabled)
    {
        bindInput();
        connectOutput();
        startListeningToModel();
    }
    else
    {
        outputSocket.close();
        outputConnected = false;
        inputSocket.close();
        inputConnected = false;
        stopListeningToModel();
    }

    sendChangeMessage();
}

void GlobalOscController::setInputPort (int port)
{
    if (port == inputPort)
        return;

    inputPort = port;

    // A remote that is off only keeps the port for when it is switched on: a remote shown as off
    // must never take commands on a port its switch cannot close.
    if (enabled)
        bindInput();

    sendChangeMessage();
}

void GlobalOscController::setOutputTarget (const juce::String& host, int port)
{
    if (host == hostIp && port == outputPort)
        return;

    hostIp = host;
    outputPort = port;

    // As with the input port: a remote that is off sends nothing until it is switched on.
    if (enabled)
        connectOutput();

    sendChangeMessage();
}

void GlobalOscController::rebindInput()
{
    if (! enabled)
        return;

    bindInput();
}

void GlobalOscController::bindInput()
{
    // Port 0 would bind a port of the system's choosing, which no remote device knows. Only the
    // loopback address is bound unless the user opened OSC to the network: the port takes commands
    // from anyone who reaches it, unauthenticated, so opening it to every network is the user's call.
    inputConnected = juce::isPositiveAndBelow (inputPort - 1, 65535)
                       && inputSocket.bind (inputPort, OscInputSocket::getListenAddress());

    if (! inputConnected)
        inputSocket.close();
}

void GlobalOscController::connectOutput()
{
    outputConnected = hostIp.isNotEmpty() && juce::isPositiveAndBelow (outputPort, 65536) && outputPort >= lowestOutputPort
                        && outputSocket.connect (sendableHost (hostIp), outputPort);

    if (! outputConnected)
        outputSocket.close();
}

juce::String GlobalOscController::sendableHost (const juce::String& host)
{
    return host.trim().equalsIgnoreCase ("localhost") ? OscInputSocket::loopbackAddress : host.trim();
}

//==============================================================================
void GlobalOscController::startListeningToModel()
{
    if (auto* snapshots = dataModule.getGlobalSnapshotList())
    {
        snapshots->removeGlobalSnapshotListener (this);
        snapshots->addGlobalSnapshotListener (this);
    }

    dataModule.getAudioCore().getGraphProcessor().addChangeListener (this);
}

void GlobalOscController::stopListeningToModel()
{
    if (auto* snapshots = dataModule.getGlobalSnapshotList())
        snapshots->removeGlobalSnapshotListener (this);

    dataModule.getAudioCore().getGraphProcessor().removeChangeListener (this);
}

//==============================================================================
void GlobalOscController::handleMessage (const juce::OSCMessage& message, const juce::String& address)
{
    handleGlobalOscMessage (message, *this, commandAddresses);

    // The cue lists' OSC triggers listen on the remote's input, matching the address as sent.
    auto& cues = dataModule.getCueListManager();

    for (int i = 0; i < cues.getNumCueLists(); ++i)
        if (auto* list = cues.getCueList (i); list != nullptr && list->isOscActive())
            list->handleOscAddress (address);
}

bool GlobalOscController::isValueMessage (const juce::OSCMessage& message)
{
    if (! isDispatchedAsValue (message))
        return false;

    auto& cues = dataModule.getCueListManager();

    for (int i = 0; i < cues.getNumCueLists(); ++i)
        if (auto* list = cues.getCueList (i); list != nullptr && list->isOscActive())
            return false;

    return true;
}

//==============================================================================
void GlobalOscController::sendFeedback (const juce::OSCMessage& message)
{
    if (outputConnected)
        juce::OSCSender::send (message);
}

void GlobalOscController::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto tempo = (float) dataModule.getAudioCore().getGraphProcessor().tempoBpm.load();
    sendFeedback ({ VmOSCcommand::OSC_Tempo, tempo });
    sendFeedback ({ "/Velmora/TempoChange", tempo });
}

void GlobalOscController::sendSnapshotFeedback (const juce::String& address, GlobalSnapshot* snapshot, int index)
{
    if (snapshot != nullptr)
        sendFeedback ({ address, snapshot->getName(), (juce::int32) index });
}

void GlobalOscController::globalSnapshotAdded (GlobalSnapshot* snapshot)
{
    if (auto* list = dataModule.getGlobalSnapshotList())
        sendSnapshotFeedback (VmOSCcommand::OSC_SnapshotAdded, snapshot, list->indexOf (snapshot));
}

void GlobalOscController::globalSnapshotRemoved (GlobalSnapshot* snapshot)
{
    if (auto* list = dataModule.getGlobalSnapshotList())
        sendSnapshotFeedback (VmOSCcommand::OSC_SnapshotDeleted, snapshot, list->indexOf (snapshot));
}

void GlobalOscController::globalSnapshotsChanged()   { sendFeedback (juce::OSCMessage (VmOSCcommand::OSC_SnapshotChanged)); }
void GlobalOscController::globalSnapshotsCleared()   { sendFeedback (juce::OSCMessage (VmOSCcommand::OSC_SnapshotsCleared)); }

void GlobalOscController::globalSnapshotRecalled (GlobalSnapshot* snapshot, int index)
{
    // Only a snapshot of the list is recalled as far as a client can know: a load's last state, which
    // belongs to no list, has neither name nor position to tell.
    if (index >= 0)
        sendSnapshotFeedback (VmOSCcommand::OSC_SnapshotRecalled, snapshot, index);
}

//==============================================================================
juce::StringArray GlobalOscController::createOscCommandAddresses (const juce::ApplicationCommandManager& manager)
{
    juce::StringArray addresses;

    for (int i = 0; i < manager.getNumCommands(); ++i)
        if (auto* command = manager.getCommandForIndex (i))
            addresses.add (VmOSCcommand::OSC_CommandPrefix + command->categoryName.removeCharacters (" ") + "/"
                           + command->shortName.removeCharacters (" /"));

    return addresses;
}
