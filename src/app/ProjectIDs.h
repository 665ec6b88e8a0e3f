/*
 * Keeps the node types and property names of the project tree in one place, shared by the code
 * that builds, reads and trims that tree. ProjectManager makes the root and sets or reads its
 * header through them, and ProjectFingerprint finds by them the parts a digest leaves out. A
 * ValueTree lookup compares the exact text, case included. A wrong text therefore raises no error:
 * it gives an invalid node or a default value, and the data under the old text goes unread.
 */
#pragma once

#include <juce_core/juce_core.h>

/** Names of the project file's root, header and sections, and of the model objects that write themselves
    into it. The texts are part of the file format: their misspellings stay. Each unit that includes this
    holds its own copy.
*/
namespace ProjectIDs
{
    // Root and header
    static const juce::Identifier velmoraProjectFile ("VelmoraProjectFile");
    static const juce::Identifier projectFileVersion ("ProjectFileVersion");
    // ProjectManager::loadTree overwrites this in memory with the path being opened, so a path
    // stored before the file was moved or copied does not reach the model. The recovery copy of a
    // never saved project gets an empty text.
    static const juce::Identifier projectFilePath ("ProjectFilePath");
    // createProjectTree sets it on the root, false for a plain save. loadTree takes an absent
    // value as false and keeps a file that says true out of the recent projects.
    static const juce::Identifier isTemplate ("isTemplate");
    static const juce::Identifier appVersion ("appVersion");
    static const juce::Identifier description ("description");

    // Sections and their child elements
    static const juce::Identifier audioMidiHardware ("AudioMidiHardware");
    static const juce::Identifier hardwareControllers ("HardwareControllers");
    // One or two letters separate this text from its neighbours "HardwareControllers" and
    // "HardwareControl". Mixing them up still compiles and just finds no node.
    static const juce::Identifier hardwareController ("HardwareController");
    static const juce::Identifier hardwareControl ("HardwareControl");
    static const juce::Identifier hardwareCtrlMaps ("HardwareCtrlMaps");
    static const juce::Identifier hardwareCtrlMap ("HardwareCtrlMap");
    static const juce::Identifier globalOscController ("GlobalOscController");
    static const juce::Identifier projectSettings ("projectSettings");
    // The constant's capitals differ from its text, as in chainAdcGroup: search a project file for
    // the quoted form.
    static const juce::Identifier useSipMode ("useSIPmode");
    // ProjectFingerprint::of removes it from the projectSettings node. Left in, a counter moved by
    // an automatic backup would make an untouched project differ from its saved state and bring up
    // the save question.
    static const juce::Identifier autoSaveCounter ("AutoSaveCounter");
    static const juce::Identifier plugins ("Plugins");
    // removeCaptureNoise strips the id and time of a pluginSnapshot node where its direct parent
    // has this type. With another node between the two, both would stay in the digest, and each
    // fresh capture would look like an edit.
    static const juce::Identifier plugin ("Plugin");

    // Plug-in element
    static const juce::Identifier pluginTypeId ("pluginTypeId");
    static const juce::Identifier pluginTypeName ("pluginTypeName");
    static const juce::Identifier pluginUid ("pluginUid");
    static const juce::Identifier pluginName ("pluginName");
    static const juce::Identifier useMinimalView ("useMinimalView");
    static const juce::Identifier bussesLayout ("bussesLayout");
    static const juce::Identifier inputBusses ("inputBusses");
    static const juce::Identifier outputBusses ("outputBusses");
    static const juce::Identifier channelCount ("channelCount");
    static const juce::Identifier busLayoutName ("busLayoutName");

    // Chains
    static const juce::Identifier chains ("Chains");
    static const juce::Identifier chain ("Chain");
    static const juce::Identifier chainSettings ("ChainSettings");
    static const juce::Identifier chainColour ("ChainColour");
    static const juce::Identifier delayMode ("DelayMode");
    static const juce::Identifier chainAdcGroup ("ChainADCgroup");
    static const juce::Identifier manualDelayMs ("ManualDelayMs");
    // Read only: older files give one count for both sides.
    static const juce::Identifier chainIoCount ("ChainIOcount");
    // A file that has just "ChainIOcount" yields nothing under this name or the next one. Its
    // single count then serves both sides: 4 there means 4 inputs and 4 outputs.
    static const juce::Identifier chainInputCount ("ChainInputCount");
    static const juce::Identifier chainOutputCount ("ChainOutputCount");
    static const juce::Identifier chainMainInputBusConfig ("ChainMainInputBusConfig");
    static const juce::Identifier chainMainOutputBusConfig ("ChainMainOutputBusConfig");
    static const juce::Identifier sideChainCount ("SideChainCount");
    static const juce::Identifier auxCount ("AuxCount");
    static const juce::Identifier muteAffectsInput ("MuteAffectsInput");
    static const juce::Identifier chainPlugins ("ChainPlugins");

    // Window manager and workspaces
    static const juce::Identifier windowManager ("WindowManager");
    static const juce::Identifier viewSet ("ViewSet");
    static const juce::Identifier workspaces ("Workspaces");
    // The fingerprint drops nodes of this type that lie directly in the last state, so window
    // layout there is no edit. Those elsewhere in the tree are hashed.
    static const juce::Identifier workspace ("Workspace");

    // Tempo and sync
    static const juce::Identifier tempoAndSync ("TempoAndSync");
    static const juce::Identifier tempo ("Tempo");
    static const juce::Identifier playing ("Playing");
    static const juce::Identifier timeSigNum ("TimeSigNum");
    static const juce::Identifier timeSigDenum ("TimeSigDenum");
    static const juce::Identifier midiClockActive ("MidiClockActive");
    static const juce::Identifier midiClockDevice ("MidiClockDevice");
    static const juce::Identifier midiClockOffset ("MidiClockOffset");
    static const juce::Identifier midiClockAverage ("MidiClockAverage");
    static const juce::Identifier midiClockIgnoreCommands ("MidiClockIgnoreCommands");

    // Global snapshots
    static const juce::Identifier globalSnapshots ("GlobalSnapshots");
    // Directly under the root, this node is the last state, which ProjectFingerprint::of trims
    // before hashing. It takes the first child of this type, so a second one beside it would be
    // hashed untrimmed.
    static const juce::Identifier globalSnapshot ("GlobalSnapshot");
    static const juce::Identifier globalSnapshotFilter ("GlobalSnapshotFilter");
    static const juce::Identifier globalSnapshotTriggers ("GlobalSnapshotTriggers");
    static const juce::Identifier globalSnapshotTrigger ("GlobalSnapshotTrigger");
    static const juce::Identifier snapId ("snapId");
    static const juce::Identifier triggerMessage ("triggerMessage");
    static const juce::Identifier activeSnapshot ("ActiveSnapshot");

    // Further sections
    static const juce::Identifier cueLists ("CueLists");
    static const juce::Identifier wireView ("WireView");
    static const juce::Identifier wireViewNode ("WireViewNode");
    // Differs from the router patch's nodeId only in the case of its first letter, which is enough
    // to make them two separate properties.
    static const juce::Identifier wireViewNodeId ("NodeId");
    static const juce::Identifier wireViewXPos ("XPos");
    static const juce::Identifier wireViewYPos ("YPos");

    // View sets
    static const juce::Identifier storedViewSet ("storedViewSet");
    static const juce::Identifier storedViewSetName ("storedViewSetName");
    static const juce::Identifier storedViewSetId ("storedViewSetId");
    static const juce::Identifier storedViewSetItem ("storedViewSetItem");
    static const juce::Identifier storedViewSetItems ("storedViewSetItems");
    static const juce::Identifier storedViewSetItemPosX ("storedViewSetItemPosX");
    static const juce::Identifier storedViewSetItemPosY ("storedViewSetItemPosY");
    static const juce::Identifier storedViewSetItemWidth ("storedViewSetItemWidth");
    static const juce::Identifier storedViewSetItemHeight ("storedViewSetItemHeight");
    static const juce::Identifier storedViewSetItemWindowHidden ("storedViewSetItemWindowHidden");
    static const juce::Identifier storedViewSetItemPluginId ("storedViewSetItemPluginId");

    // Workspace properties
    static const juce::Identifier workspaceId ("WorkspaceId");
    static const juce::Identifier workspaceName ("WorkspaceName");
    static const juce::Identifier viewMode ("ViewMode");

    // Global snapshot properties
    static const juce::Identifier gsName ("GSname");
    // Removed, like the update time, from the last state alone. digestOf leaves it in the part it
    // is given, so there a changed id counts as a difference.
    static const juce::Identifier gsId ("GSid");
    static const juce::Identifier gsUpdateTime ("GSupdateTime");
    static const juce::Identifier midiPatch ("MidiPatch");
    // In the last state's patch the fingerprint drops an entry only if it belongs to the hardware
    // input node and has no children. Of an unconnected hardware input, a connected one and an
    // unconnected plug-in output, just the first goes.
    static const juce::Identifier audioPatch ("AudioPatch");
    static const juce::Identifier chainId ("ChainId");
    static const juce::Identifier pluginId ("PluginId");
    static const juce::Identifier controllerMapId ("ControllerMapId");

    // Router patch
    static const juce::Identifier outputs ("outputs");
    // The fingerprint reads it as an int, and an absent property converts to 0, so an entry
    // without it is compared as node 0.
    static const juce::Identifier nodeId ("nodeId");
    static const juce::Identifier channelId ("channelId");
    static const juce::Identifier point ("point");
    static const juce::Identifier outputNodeId ("outputNodeId");
    static const juce::Identifier outputChannelId ("outputChannelId");
    static const juce::Identifier inputNodeId ("inputNodeId");
    static const juce::Identifier inputChannelId ("inputChannelId");
    static const juce::Identifier isMidi ("isMidi");

    // Processor settings and MIDI properties
    static const juce::Identifier name ("name");
    // A text as general as this or "name" does not clash with the same text elsewhere, since a
    // property belongs to the node it is set on.
    static const juce::Identifier id ("id");
    static const juce::Identifier processorState ("processorState");
    static const juce::Identifier midi ("midi");
    static const juce::Identifier enabled ("enabled");
    static const juce::Identifier bypassed ("bypassed");
    static const juce::Identifier audioMute ("audioMute");
    // Read only, when "isolate" is absent: older files carry the isolate state under this name.
    static const juce::Identifier isloate ("isloate");
    // Look for this property's presence, not its value, before falling back to the older spelling:
    // a false stored here must win over a true stored there.
    static const juce::Identifier isolate ("isolate");
    static const juce::Identifier inputGain ("inputGain");
    static const juce::Identifier outputGain ("outputGain");
    static const juce::Identifier midiMute ("midiMute");
    static const juce::Identifier midiThru ("midiThru");
    static const juce::Identifier midiChannels ("midiChannels");
    static const juce::Identifier modifiers ("modifiers");
    static const juce::Identifier modifiersEnabled ("modifiersEnabled");
    static const juce::Identifier transpose ("transpose");
    static const juce::Identifier channelChange ("channelChange");
    static const juce::Identifier keyzone ("keyzone");
    // The capital Z is part of this text, while "keyzone" has a small one.
    static const juce::Identifier keyZoneEnabled ("keyZoneEnabled");
    static const juce::Identifier upperNote ("upperNote");
    static const juce::Identifier lowerNote ("lowerNote");
    static const juce::Identifier filter ("filter");
    static const juce::Identifier filterEnabled ("filterEnabled");
    static const juce::Identifier filterEntry ("filterEntry");
    static const juce::Identifier messageType ("messageType");
    static const juce::Identifier filterMode ("filterMode");
    static const juce::Identifier rangeStart ("rangeStart");
    static const juce::Identifier rangeEnd ("rangeEnd");
    // To rename a constant here, change the C++ name and keep the quoted text, since the compiler
    // cannot tell when a text no longer matches saved files.
    static const juce::Identifier msgNumber ("msgNumber");
}
