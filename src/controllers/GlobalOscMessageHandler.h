#pragma once

#include <juce_osc/juce_osc.h>

#include <functional>

/*  The program's OSC address space (the addresses of VmOSCcommand), answered alike by the global OSC
    remote, every OSC controller and the Companion bridge, each replying through its own sender to its
    configured destination, never to where a message came from.

    An address acts when it holds one of the incoming addresses anywhere in its text, tested in a fixed
    order in two stages; some rows finish the message, others let it go on to the second stage. Network
    input is outside input: an address that begins with "/Command/" is only ever an application command,
    the snapshot feedback a client may echo back ("/GlobalSnapshots/Added", "/GlobalSnapshots/Recalled")
    does nothing, a tempo equal to the present one is not set again, and numbers that are not finite are
    refused while others are kept in range before they are converted. Message thread only; without the
    program's facade nothing happens.
*/

/** Acts on one received message; see the address table of VmOSCcommand. */
void handleGlobalOscMessage (const juce::OSCMessage&, juce::OSCSender& replyTo, const juce::StringArray& commandAddresses);

/** Whether the message only sets a value here, which a later message to the same address sets again:
    its address holds none of the incoming addresses but the tempo's. */
bool isDispatchedAsValue (const juce::OSCMessage&);

/** One "/GlobalSnapshots/Name" (name, position, id) for each global snapshot, in list order. */
void sendGlobalSnapshotList (juce::OSCSender&);

/** One "/ViewSets/Update" (name, position) for each view set, in order. */
void sendViewSetList (juce::OSCSender&);

/** Hands every message of the bundle and of its nested bundles to the function, in order; time tags
    are not looked at. */
void forEachOscMessage (const juce::OSCBundle&, const std::function<void (const juce::OSCMessage&)>&);
