/*
 * Runs an OSC remote: incoming messages first drive the controls whose addresses match and then go
 * to the global command handler, while feedback and program events go out to one host and port.
 * restoreFromTree sets the ping message, ports and host, connects both sockets and only then sends
 * the remote state. The setters for ports and host reconnect just the side they change.
 * inputConnected and outputConnected record the last outcome for each side, and sendWhenConnected
 * uses the latter to hold back event messages. Snapshot, cue, view-set and manager listeners are
 * added in the constructor and removed in the destructor.
 */
#include "controllers/OSCcontroller.h"
#include "controllers/ControllerManager.h"
#include "controllers/GlobalOscController.h"
#include "controllers/GlobalOscMessageHandler.h"
#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/ProgramWindow.h"
#include "app/SettingsKeys.h"
#include "app/VmOSCcommand.h"
#include "cues/Cue.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "processors/GlobalSnapshotList.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
    const juce::Identifier inPortId ("OSCInPort");
    const juce::Identifier outPortId ("OSCOutPort");
    const juce::Identifier hostIpId ("OSChostIp");
    const juce::Identifier pingAddressId ("PingAddress");
    const juce::Identifier acceptFromNetworkId ("OSCAcceptFromNetwork");

    /** The value a control takes from a message: one float its value (none when it is not finite), one
        int 1, one string its leading whole number (kept within int), anything else 0. */
    std::optional<float> controlValue (const juce::OSCMessage& message)
    {
        if (message.size() != 1)
            return 0.0f;

        const auto& argument = message[0];

        if (argument.isFloat32())
            return std::isfinite (argument.getFloat32()) ? std::optional<float> (argument.getFloat32()) : std::nullopt;

        if (argument.isInt32())
            return 1.0f;

        if (argument.isString())
        {
            // strtol saturates where atoi would overflow.
            const auto number = std::strtol (argument.getString().toRawUTF8(), nullptr, 10);
            // Where long has 64 bits, as on macOS and 64-bit Linux, a text such as "3000000000"
            // must still be clamped, here to 2147483647; "12abc" gives 12 and "abc" gives 0.
            return (float) juce::jlimit ((long) std::numeric_limits<int>::min(), (long) std::numeric_limits<int>::max(), number);
        }

        return 0.0f;
    }

    // No cue gives an empty name, so the cue messages still go out when nothing is armed or
    // active.
    juce::String cueName (const Cue* cue)
    {
        return cue != nullptr ? cue->getDisplayName() : juce::String();
    }
}

//==============================================================================
OSCcontroller::OSCcontroller (DataModule& dm)
    : VmController (&dm),
      dataModule (dm)
{
    // The state a connect sends would have been lost while the host could not be found.
    outputSocket.onLateOpen = [this] { sendRemoteState(); };

    if (commandManager != nullptr)
        commandAddresses = GlobalOscController::createOscCommandAddresses (*commandManager);

    if (auto* snapshots = dataModule.getGlobalSnapshotList())
    {
        snapshots->removeGlobalSnapshotListener (this);
        snapshots->addGlobalSnapshotListener (this);
    }

    dataModule.getCueListManager().addCueListListener (this);

    if (auto* window = dataModule.getProgramWindow())
        window->addViewSetListener (this);

    dataModule.getControllerManager().addChangeListener (this);
}

OSCcontroller::~OSCcontroller()
{
    // The sockets' callbacks use members such as controlMatcher, which is destroyed before
    // inputSocket because it is declared after it, so the sockets are closed here while everything
    // still exists.
    inputSocket.close();
    outputSocket.close();

    dataModule.getControllerManager().removeChangeListener (this);

    if (auto* snapshots = dataModule.getGlobalSnapshotList())
        snapshots->removeGlobalSnapshotListener (this);

    dataModule.getCueListManager().removeCueListListener (this);

    // A window that has gone took its listeners with it; another one never had this.
    if (auto* window = dataModule.getProgramWindow())
        window->removeViewSetListener (this);
}

void OSCcontroller::registerKind (ControllerManager& manager)
{
    manager.registerControllerKind (typeName, [] (DataModule& dm) { return std::make_unique<OSCcontroller> (dm); });
}

//==============================================================================
VmControl* OSCcontroller::addControl (int style)
{
    auto control = std::make_unique<OSCcontrol> (*this);
    control->getTransform().receivedInput = true;
    control->controlStyle = style;

    if (style == VmControl::fader)
    {
        control->getTransform().expCurve = true;
        control->getTransform().Toggle = false;
    }

    static const char* const names[] = { "Knob", "Fader", "Button" };
    // Only styles 0 to 2 index the table; a negative style or one such as 5 is named "Control".
    control->name = juce::isPositiveAndBelow (style, 3) ? names[style] : "Control";
    control->sendChangeMessage();

    // The unique_ptr selects the base class's overload, which takes the control over; this method
    // is not called again.
    return addControl (std::move (control));
}

void OSCcontroller::sendValueToControl (VmControl& control, float& value)
{
    if (auto* oscControl = dynamic_cast<OSCcontrol*> (&control))
        juce::OSCSender::send (juce::OSCMessage (oscControl->address, value));
}

//==============================================================================
void OSCcontroller::writeToTree (juce::ValueTree& tree)
{
    VmController::writeToTree (tree);
    tree.setProperty (inPortId, inputPort, nullptr);
    tree.setProperty (outPortId, outputPort, nullptr);
    tree.setProperty (hostIpId, hostIp, nullptr);
    tree.setProperty (pingAddressId, pingAddress.toString(), nullptr);
    tree.setProperty (acceptFromNetworkId, acceptFromNetwork, nullptr);
}

void OSCcontroller::restoreFromTree (const juce::ValueTree& tree, bool keepNewId)
{
    VmController::restoreFromTree (tree, keepNewId);

    // After the ping settings, so that the message carries their argument.
    setPingAddress (tree.getProperty (pingAddressId, "/").toString());

    // The fields are set directly rather than through the setters, which would connect after each
    // one; a key missing from the tree gives port 0, which isUsablePort refuses.
    inputPort = tree.getProperty (inPortId, 0);
    outputPort = tree.getProperty (outPortId, 0);
    hostIp = tree.getProperty (hostIpId, juce::String()).toString();
    acceptFromNetwork = tree.getProperty (acceptFromNetworkId, false);
    reconnect();
    sendRemoteState();
}

//==============================================================================
void OSCcontroller::setInputPort (int port)
{
    // The same port again does nothing, even when the last bind failed; reconnect is the way to
    // try it again.
    if (port == inputPort)
        return;

    inputPort = port;
    bindInput();
}

void OSCcontroller::setOutputTarget (const juce::String& host, int port)
{
    if (host == hostIp && port == outputPort)
        return;

    hostIp = host;
    outputPort = port;
    connectOutput();
}

void OSCcontroller::setAcceptFromNetwork (bool shouldAccept)
{
    if (shouldAccept == acceptFromNetwork)
        return;

    acceptFromNetwork = shouldAccept;
    bindInput();
}

void OSCcontroller::reconnect()
{
    bindInput();
    connectOutput();
}

void OSCcontroller::bindInput()
{
    if (isUsablePort (inputPort))
    {
        inputConnected = inputSocket.bind (inputPort, getListenAddress());
    }
    else
    {
        // An unusable port also lets go of the one bound before, so the controller stops listening
        // rather than staying on the old port.
        inputSocket.close();
        inputConnected = false;
    }
}

void OSCcontroller::connectOutput()
{
    outputConnected = isUsablePort (outputPort)
                        && outputSocket.connect (GlobalOscController::sendableHost (hostIp), outputPort);
}

juce::String OSCcontroller::getListenAddress() const
{
    // This controller's own switch comes first; only when it is off does OscInputSocket choose the
    // address. bindInput asks here at each bind, so a changed switch takes effect only after
    // another bind.
    if (acceptFromNetwork)
        return {};

    return OscInputSocket::getListenAddress();
}

// Copies the ping settings' type and start value into a ready-made message, so sendPing builds
// nothing. A later change to those settings reaches the message only through another call. Type 1
// adds a float, type 2 a whole number, any other type no argument.
void OSCcontroller::setPingAddress (const juce::String& text)
{
    pingAddress = OSCcontrol::cleanAddress (text, "/");
    pingMessage = juce::OSCMessage (pingAddress);

    const auto& ping = getPingSender();

    // For type 2, 3000000000 becomes 2147483647 and 2.5 becomes 2, as nearbyint by default rounds
    // halves to the even neighbour; a value that is not finite adds no argument.
    if (ping.MessageType == 1)
        pingMessage.addFloat32 (ping.StartValue);
    else if (ping.MessageType == 2 && std::isfinite (ping.StartValue))
        pingMessage.addInt32 ((juce::int32) juce::jlimit (-2147483648.0, 2147483647.0, std::nearbyint ((double) ping.StartValue)));
}

//==============================================================================
std::vector<std::pair<OSCcontrol*, bool>> OSCcontroller::matchControls (const juce::OSCAddressPattern& pattern)
{
    // Both lists grow together, so an index the matcher returns for addresses is also the
    // control's index here; other kinds of control are left out of both.
    std::vector<std::pair<OSCcontrol*, bool>> controls;
    juce::StringArray addresses;

    for (auto* control : getControls())
        if (auto* oscControl = dynamic_cast<OSCcontrol*> (control))
        {
            controls.emplace_back (oscControl, false);
            addresses.add (oscControl->address.toString());
        }

    // The addresses are read once for every message until one of them changes.
    if (controlMatcher == nullptr || controlMatcher->getAddresses() != addresses)
        controlMatcher = std::make_unique<OscAddressMatcher> (addresses);

    for (auto index : controlMatcher->findMatches (pattern))
        controls[(size_t) index].second = true;

    return controls;
}

void OSCcontroller::handleMessage (const juce::OSCMessage& message)
{
    // Worked out once for all controls. A float that is not finite gives no value, yet the message
    // can still teach an address and still reaches the command handler.
    const auto value = controlValue (message);

    // Each pair is a copy, so matches can be corrected below. matchControls ran before learning
    // could change an address, which is why its result for a learning control is not enough.
    for (auto [control, matches] : matchControls (message.getAddressPattern()))
    {
        if (control->learning)
        {
            learn (*control, message);

            // Having learned, it takes the value of the message it learned from.
            if (! control->learning)
                matches = OscAddressMatcher::matches (message.getAddressPattern(), control->address.toString());
        }

        // A control whose address is no plain address (empty, or with wildcards from a stored tree)
        // matches nothing.
        if (value && matches)
            control->setValueFromInput (*value);
    }

    handleGlobalOscMessage (message, *this, commandAddresses);
}

bool OSCcontroller::isValueMessage (const juce::OSCMessage& message)
{
    if (message.size() != 1 || ! message[0].isFloat32() || message.getAddressPattern().containsWildcards()
         || ! isDispatchedAsValue (message))
        return false;

    // A learning control rules the message out even when its address does not match, because learn
    // takes the address from whatever arrives. A matching control must take absolute values; with
    // no control matching or learning, the answer is true.
    for (auto [control, matches] : matchControls (message.getAddressPattern()))
        if (control->learning || (matches && ! control->takesAbsoluteValues()))
            return false;

    return true;
}

void OSCcontroller::learn (OSCcontrol& control, const juce::OSCMessage& message)
{
    const auto& pattern = message.getAddressPattern();

    // A pattern with wildcards names no single address, so the control keeps its own and goes on
    // learning.
    if (! pattern.containsWildcards())
    {
        control.address = pattern;
        control.learning = false;

        // "/mixer/fader1" names the control "fader1"; without settings, renaming counts as on.
        const auto lastPart = pattern.toString().fromLastOccurrenceOf ("/", false, false);
        const bool rename = appSettings == nullptr || appSettings->getBoolValue (SettingsKeys::renameOSCLearn, true);

        if (rename && lastPart.isNotEmpty())
            control.name = lastPart;
    }

    control.sendChangeMessage();
}

//==============================================================================
void OSCcontroller::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    VmController::changeListenerCallback (source);

    auto& manager = dataModule.getControllerManager();

    if (source == &manager)
        juce::OSCSender::send (juce::OSCMessage ("/Controller/QuickAssign", (juce::int32) (manager.isQuickAssignMode() ? 1 : 0)));
}

void OSCcontroller::touchAndTurnTargetChanged (const juce::String& parameterName)
{
    juce::OSCSender::send (juce::OSCMessage ("/Command/General/TouchAndTurnChange", parameterName));
}

void OSCcontroller::sendPing()
{
    // The ping address "/" reads back as empty text, since OSCAddressPattern drops trailing
    // slashes, and means no ping.
    if (pingAddress.toString().isNotEmpty())
        juce::OSCSender::send (pingMessage);
}

void OSCcontroller::sendRemoteState()
{
    if (! outputConnected)
        return;

    sendViewSetList (*this);
    sendGlobalSnapshotList (*this);
}

void OSCcontroller::sendWhenConnected (const juce::OSCMessage& message)
{
    if (outputConnected)
        juce::OSCSender::send (message);
}

//==============================================================================
void OSCcontroller::sendSnapshotMessage (const juce::String& address, GlobalSnapshot* snapshot)
{
    auto* list = dataModule.getGlobalSnapshotList();

    // Name and current list position go together; without a snapshot or a list there is no
    // position to send, so nothing goes out.
    if (snapshot != nullptr && list != nullptr)
        sendWhenConnected ({ address, snapshot->getName(), (juce::int32) list->indexOf (snapshot) });
}

void OSCcontroller::globalSnapshotAdded (GlobalSnapshot* s)    { sendSnapshotMessage (VmOSCcommand::OSC_SnapshotAdded, s); }
void OSCcontroller::globalSnapshotRemoved (GlobalSnapshot* s)  { sendSnapshotMessage (VmOSCcommand::OSC_SnapshotDeleted, s); }
void OSCcontroller::globalSnapshotsChanged()                   { sendWhenConnected (juce::OSCMessage (VmOSCcommand::OSC_SnapshotChanged)); }
void OSCcontroller::globalSnapshotsCleared()                   { sendWhenConnected (juce::OSCMessage (VmOSCcommand::OSC_SnapshotsCleared)); }
void OSCcontroller::globalSnapshotMoved()                      { sendWhenConnected (juce::OSCMessage ("/GlobalSnapshots/Moved")); }

void OSCcontroller::globalSnapshotRenamed (int id, int, const juce::String& name)
{
    // Carries the snapshot's id, while the added, deleted and recalled messages carry a list
    // position; the position given here is ignored.
    sendWhenConnected ({ VmOSCcommand::OSC_GlobalSnapshotName, name, (juce::int32) id });
}

void OSCcontroller::globalSnapshotRecalled (GlobalSnapshot* snapshot, int index)
{
    // A load's last state belongs to no list (position -1): no snapshot a client knows was recalled.
    if (snapshot != nullptr && index >= 0)
        sendWhenConnected ({ VmOSCcommand::OSC_SnapshotRecalled, snapshot->getName(), (juce::int32) index });
}

void OSCcontroller::actionListenerCallback (const juce::String& message)
{
    // Adding, removing, clearing and renaming share one message without arguments; only a recall
    // carries an index.
    if (message == "ViewSetRecalled")
    {
        if (auto* window = dataModule.getProgramWindow())
            sendWhenConnected ({ VmOSCcommand::OSC_ViewSetRecall, (juce::int32) window->getCurrentViewSetIndex() });
    }
    else if (message == "ViewSetAdded" || message == "ViewSetRemoved" || message == "ViewSetsClear" || message == "ViewSetRename")
    {
        sendWhenConnected (juce::OSCMessage ("/ViewSets/Changed"));
    }
}

void OSCcontroller::cueListChanged (int changeType, int)
{
    if (changeType != CueListListener::cueFired && changeType != CueListListener::nextCueChanged)
        return;

    auto& cues = dataModule.getCueListManager();
    auto* armed = cues.getArmedList();

    // Either change sends both names, so a client hears of the next and the active cue together;
    // other changes send nothing.
    sendWhenConnected ({ VmOSCcommand::OSC_CueNextChange, cueName (armed != nullptr ? armed->getNextCue() : nullptr) });
    sendWhenConnected ({ VmOSCcommand::OSC_CueActiveChange, cueName (cues.getActiveCue()) });
}
