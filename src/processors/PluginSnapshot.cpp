/*
 * Stores a plug-in's state in two forms, the plug-in's own chunk and one value per parameter,
 * matched by index. capture fills both from a container and recall writes them back; update can
 * put a question to the user in front of capture. For projects a snapshot is turned into a
 * ValueTree and read back from one, while writePresentStateToStream writes the same layout
 * straight from the plug-in. When the container hosts a placeholder, its stored values take the
 * place of live parameters in all of these steps.
 */
#include "processors/PluginSnapshot.h"
#include "processors/DummyPlugin.h"
#include "processors/PluginContainer.h"
#include "app/AppGlobals.h"
#include "app/PluginSnapshotIDs.h"
#include "app/SettingsKeys.h"
#include "app/TreeBinaryWriter.h"
#include "app/UserDialogs.h"

#include <cmath>

namespace
{
    constexpr const char* parameterPrefixText = "P";
    const juce::String parameterPrefix (parameterPrefixText);

    juce::StringArray getTypeIdParts (const juce::String& typeId)
    {
        return juce::StringArray::fromTokens (typeId, "-", {});
    }

    bool isExcluded (const SnapshotBase::ExcludedParameters* excluded, int index)
    {
        if (excluded == nullptr)
            return false;

        // An index mapped to false counts as not excluded, the same as one that is absent.
        auto found = excluded->find (index);
        return found != excluded->end() && found->second;
    }
}

PluginSnapshot::PluginSnapshot() = default;

PluginSnapshot::~PluginSnapshot()
{
    // Clears the weak references before the members go, so that an answer to update's question
    // that arrives later finds a null snapshot and does nothing.
    masterReference.clear();
}

// Compares only the first two dash-separated parts, ignoring case: "VST3-Echo-12" matches
// "vst3-echo-99", but not "VST3-Delay-12". An id with fewer than two parts matches nothing, not
// even itself.
bool PluginSnapshot::pluginTypeIdsMatch (const juce::String& a, const juce::String& b)
{
    const auto partsA = getTypeIdParts (a);
    const auto partsB = getTypeIdParts (b);

    return partsA.size() >= 2 && partsB.size() >= 2
        && partsA[0].equalsIgnoreCase (partsB[0])
        && partsA[1].equalsIgnoreCase (partsB[1]);
}

// Stricter than pluginTypeIdsMatch: the whole id must be equal, case included. The answer is also
// kept in typeMatches.
bool PluginSnapshot::matchesProcessor (VmProcessorBase& processor)
{
    typeMatches = pluginTypeId == processor.getTypeId();
    return typeMatches;
}

// The result is a reference to the array of the hosted instance or, without one, of the container
// itself, so it must not be kept beyond the life of either.
const juce::Array<juce::AudioProcessorParameter*>& PluginSnapshot::getParametersOf (PluginContainer& container)
{
    if (auto* instance = container.getHostedInstance())
        return instance->getParameters();

    return container.getParameters();
}

// Null both when a real plug-in is hosted and when nothing is, since dynamic_cast passes a null
// pointer through.
DummyPlugin* PluginSnapshot::getPlaceholder (PluginContainer& container)
{
    return dynamic_cast<DummyPlugin*> (container.getHostedInstance());
}

// Without application settings snapshots are forced, while isConfirmingUpdates answers no in that
// case, so nothing waits for a user.
bool PluginSnapshot::isForcingSnapshots()
{
    return appSettings == nullptr || appSettings->getBoolValue (SettingsKeys::forceSnapshots, SettingsDefaults::forceSnapshots);
}

bool PluginSnapshot::isConfirmingUpdates()
{
    return appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::pluginSnapshotConfirm, SettingsDefaults::pluginSnapshotConfirm);
}

juce::String PluginSnapshot::getUpdateQuestion (const juce::String& snapshotName)
{
    return "Do you want to update " + snapshotName + "?";
}

// True means the snapshot has been captured. False means only that the question was put: the
// capture follows if the user agrees and both objects still exist, so a caller must not count on
// new contents after false.
bool PluginSnapshot::update (VmProcessorBase& processor, bool ask, bool notify)
{
    if (! ask || ! isConfirmingUpdates())
    {
        capture (processor, notify);
        return true;
    }

    // The snapshot and the plug-in may both be gone by the time the user answers.
    UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::question, updateSnapshotTitle, getUpdateQuestion (name),
                                           [snapshot = juce::WeakReference<PluginSnapshot> (this),
                                            owner = juce::WeakReference<VmProcessorBase> (&processor), notify] (bool ok)
                                           {
                                               if (! ok || snapshot == nullptr || owner == nullptr)
                                                   return;

                                               snapshot->capture (*owner, notify);

                                               // The panels show what was stored; the caller's own
                                               // notice went out before the answer came.
                                               if (auto* container = dynamic_cast<PluginContainer*> (owner.get()))
                                                   container->getSnapshotList().sendChangeMessage();
                                           });

    return false;
}

void PluginSnapshot::capture (VmProcessorBase& processor, bool notify)
{
    auto* container = dynamic_cast<PluginContainer*> (&processor);

    if (container == nullptr)
        return;

    pluginTypeId = container->getTypeId();
    snapshotIdTag = container->getUid();
    typeMatches = true;
    updateTime = juce::Time::currentTimeMillis();

    container->getStateInformation (chunkData);

    if (auto* placeholder = getPlaceholder (*container))
    {
        // A placeholder has no parameters of its own, so the values it holds are taken over;
        // reading live parameters here would store an empty array.
        parameterValues = placeholder->getStoredParameterValues();
    }
    else
    {
        const auto& parameters = getParametersOf (*container);
        // Capturing is the step that may shorten the array: after a plug-in with 10 parameters,
        // one with 4 leaves exactly 4 values. recall and readFromValueTree only let it grow.
        parameterValues.resize (parameters.size());

        for (int i = 0; i < parameters.size(); ++i)
            parameterValues.set (i, parameters.getUnchecked (i)->getValue());
    }

    // A plug-in without programs leaves loadedPreset as it was.
    if (container->getNumPrograms() > 0)
        loadedPreset = container->getCurrentProgram();

    if (notify)
        sendChangeMessage();

    hasParameterValues = true;
}

// Brings the stored state back in a fixed order: note the excluded values, load the chunk, write
// the parameter values, then update the list. Nothing happens for an isolated processor, nor for
// another plug-in type unless snapshots are forced.
void PluginSnapshot::recall (VmProcessorBase& processor, bool loadChunks, const ExcludedParameters* excluded)
{
    auto* container = dynamic_cast<PluginContainer*> (&processor);

    if (container == nullptr || processor.isIsolated())
        return;

    if (! pluginTypeIdsMatch (pluginTypeId, container->getTypeId()) && ! isForcingSnapshots())
        return;

    const auto& parameters = getParametersOf (*container);
    const auto numParameters = parameters.size();

    std::unordered_map<int, float> valuesBeforeChunk;

    if (loadChunks)
    {
        // The chunk replaces the plug-in's whole state, excluded parameters too, so their present
        // values are noted first. If excluded parameter 3 stands at 0.8 and the chunk moves it to
        // 0.2, the loop at the end sets it back to 0.8.
        if (excluded != nullptr)
            for (const auto& [index, isOut] : *excluded)
                if (isOut && juce::isPositiveAndBelow (index, numParameters))
                    valuesBeforeChunk[index] = parameters.getUnchecked (index)->getValue();

        // This has to come before the parameter values are written, or the chunk would overwrite
        // them.
        container->setStateInformation (chunkData.getData(), (int) chunkData.getSize());
    }

    // A plug-in with more parameters than the snapshot holds values for extends the stored values with
    // zeros, which the snapshot keeps. It never cuts them: a recall into a placeholder (no parameters
    // of its own), into another type or into a plug-in that shows fewer parameters for now would
    // otherwise lose the stored values for good. A placeholder keeps the values to write them back.
    if (parameterValues.size() < numParameters)
        parameterValues.resize (numParameters);

    if (auto* placeholder = getPlaceholder (*container); placeholder != nullptr && hasParameterValues)
    {
        // Works on a copy, so that the placeholder's values for excluded parameters do not end up
        // in the snapshot. An excluded index beyond the placeholder's own values takes the
        // snapshot's value, as there is nothing to keep.
        auto values = parameterValues;
        const auto& present = placeholder->getStoredParameterValues();

        for (int i = 0; i < juce::jmin (values.size(), present.size()); ++i)
            if (isExcluded (excluded, i))
                values.set (i, present.getUnchecked (i));

        placeholder->setStoredParameterValues (values);
    }
    else if (hasParameterValues)
    {
        for (int i = 0; i < numParameters; ++i)
        {
            auto* parameter = parameters.getUnchecked (i);

            if (! isExcluded (excluded, i))
                parameter->setValue (parameterValues[i]);
            else if (loadChunks)
                parameter->setValue (valuesBeforeChunk[i]);
        }
    }

    auto& list = container->getSnapshotList();
    // Recalling a snapshot that is not in the container's list leaves no snapshot marked active.
    list.setActiveSnapshot (list.getSnapshots().contains (this) ? this : nullptr);
    list.sendChangeMessage();
}

// Moves each parameter one step from where it stands now towards the stored value, so repeated
// calls make a gradual change. Each step must carry the sign of its direction, negative when the
// value has to fall; the limit below guards only against passing the target.
void PluginSnapshot::applyParameterValues (VmProcessorBase& processor, const juce::Array<float>& steps,
                                           const ExcludedParameters* excluded)
{
    auto* container = dynamic_cast<PluginContainer*> (&processor);

    if (container == nullptr)
        return;

    const auto& parameters = getParametersOf (*container);

    for (int i = 0; i < juce::jmin (steps.size(), parameters.size()); ++i)
    {
        auto* parameter = parameters.getUnchecked (i);

        if (parameter == nullptr || isExcluded (excluded, i))
            continue;

        const auto current = parameter->getValue();
        // Array's operator[] gives 0 for an index out of range, so a parameter the snapshot holds
        // no value for heads for 0.
        const auto target = parameterValues[i];
        const auto stepped = current + steps.getUnchecked (i);
        // With current 0.9, target 0.5 and step -0.25 the first call gives 0.65; the second would
        // give 0.4 and is held at 0.5. Once there, the value stays at the target whatever the
        // step.
        const auto next = current > target ? juce::jmax (stepped, target)
                        : current < target ? juce::jmin (stepped, target)
                                           : target;

        // Parameters that have arrived are not set again.
        if (next != current)
            parameter->setValue (next);
    }
}

void PluginSnapshot::copyFrom (const PluginSnapshot& other, bool keepOwnUid)
{
    chunkData = other.chunkData;
    parameterValues = other.parameterValues;
    name = other.name;
    updateTime = other.updateTime;
    pluginTypeId = other.pluginTypeId;
    loadedPreset = other.loadedPreset;

    // With keepOwnUid the snapshot takes over the contents but keeps its identity, so whatever
    // finds it by its id still does.
    if (! keepOwnUid)
        uId = other.uId;
}

juce::ValueTree PluginSnapshot::writeToValueTree() const
{
    juce::ValueTree tree (PluginSnapshotIDs::pluginSnapshot);
    writeCommonProperties (tree);
    tree.setProperty (PluginSnapshotIDs::pluginTypeId, pluginTypeId, nullptr);
    tree.setProperty (PluginSnapshotIDs::loadedPreset, loadedPreset, nullptr);
    tree.setProperty (PluginSnapshotIDs::snapshotIdTag, (juce::int64) snapshotIdTag, nullptr);
    tree.setProperty (PluginSnapshotIDs::chunkData, chunkData, nullptr);

    juce::ValueTree parameters (PluginSnapshotIDs::parameters);

    // The properties are named by index, P0, P1 and so on, and readFromValueTree looks them up by
    // these names. Without values the node is still added, but empty, which the reader takes as
    // "no values".
    if (hasParameterValues)
        for (int i = 0; i < parameterValues.size(); ++i)
            parameters.setProperty (parameterPrefix + juce::String (i), (double) parameterValues.getUnchecked (i), nullptr);

    tree.appendChild (parameters, nullptr);
    return tree;
}

// Must be kept in step with capture and writeToValueTree: a property added there has to be added
// here as well. The chunk argument is a buffer of the caller's that is overwritten with the
// plug-in's state.
void PluginSnapshot::writePresentStateToStream (PluginContainer& container, juce::OutputStream& out, juce::MemoryBlock& chunk)
{
    // What capture() into a new snapshot and writeToValueTree() make of the plug-in, node for node,
    // less the new snapshot's id and time.
    container.getStateInformation (chunk);

    const auto* placeholder = getPlaceholder (container);
    const auto& parameters = getParametersOf (container);
    const auto numValues = placeholder != nullptr ? placeholder->getStoredParameterValues().size() : parameters.size();

    // The number of properties goes out ahead of them, so the 5 has to equal the count of property
    // writes that follow, just as numValues has to equal the rounds of the loop below.
    TreeBinaryWriter::startNode (out, PluginSnapshotIDs::pluginSnapshot, 5);
    TreeBinaryWriter::writeTextProperty (out, PluginSnapshotIDs::name, juce::String());
    TreeBinaryWriter::writeTextProperty (out, PluginSnapshotIDs::pluginTypeId, container.getTypeId());
    TreeBinaryWriter::writeProperty (out, PluginSnapshotIDs::loadedPreset, container.getNumPrograms() > 0 ? container.getCurrentProgram() : 0);
    TreeBinaryWriter::writeProperty (out, PluginSnapshotIDs::snapshotIdTag, (juce::int64) container.getUid());
    TreeBinaryWriter::writeBinaryProperty (out, PluginSnapshotIDs::chunkData, chunk);
    TreeBinaryWriter::writeNumChildren (out, 1);

    TreeBinaryWriter::startNode (out, PluginSnapshotIDs::parameters, numValues);

    for (int i = 0; i < numValues; ++i)
    {
        const auto value = placeholder != nullptr ? placeholder->getStoredParameterValues().getUnchecked (i)
                                                  : parameters.getUnchecked (i)->getValue();
        TreeBinaryWriter::writeIndexedProperty (out, parameterPrefixText, i, (double) value);
    }

    TreeBinaryWriter::writeNumChildren (out, 0);
}

// A node of another type leaves the snapshot untouched.
void PluginSnapshot::readFromValueTree (const juce::ValueTree& tree, bool readUid)
{
    if (! tree.hasType (PluginSnapshotIDs::pluginSnapshot))
        return;

    readCommonProperties (tree, readUid);
    pluginTypeId = tree[PluginSnapshotIDs::pluginTypeId].toString();
    loadedPreset = (int) tree.getProperty (PluginSnapshotIDs::loadedPreset, 0);

    // Elements without a chunk are never written; one read anyway gives an empty chunk.
    if (auto* block = tree[PluginSnapshotIDs::chunkData].getBinaryData())
        chunkData = *block;
    else
        chunkData.reset();

    const auto parameters = tree.getChildWithName (PluginSnapshotIDs::parameters);

    if (parameters.isValid())
    {
        const auto numValues = parameters.getNumProperties();

        // The array is not cut here either: reading 3 values into a snapshot that holds 5 replaces
        // the first 3 and keeps the other 2.
        if (parameterValues.size() < numValues)
            parameterValues.resize (numValues);

        // An empty node stands for a snapshot without values; clearing the flag makes recall load
        // the chunk alone instead of setting every parameter to 0.
        if (numValues == 0)
            hasParameterValues = false;

        // A parameter's value lies in 0 to 1; text files read "nan" and "inf" as numbers too, and a value
        // outside the range would reach the plug-in as it stands.
        for (int i = 0; i < numValues; ++i)
        {
            // Values are found by name, not by position, and a missing one reads as 0.
            const auto stored = (double) parameters.getProperty (parameterPrefix + juce::String (i), 0.0);
            // NaN needs its own test because it compares false with both limits and jlimit would
            // pass it on. Otherwise 1.7 becomes 1 and -0.2 becomes 0.
            parameterValues.set (i, std::isnan (stored) ? 0.0f : (float) juce::jlimit (0.0, 1.0, stored));
        }
    }
}
