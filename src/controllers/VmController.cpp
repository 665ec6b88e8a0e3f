/*
 * Holds what the controller kinds share: owning the controls, turning controls, map presets and
 * ping settings into a ValueTree and back, and saving that tree to a file. Saving runs from
 * userSaveToFile through saveToFile to the virtual writeToTree, so what a kind adds in its
 * override is saved too. Restoring settles the uID before the presets, because their assignments
 * are stamped with it. Ticks of the ping sender arrive as change callbacks and end in the virtual
 * sendPing.
 */
#include "controllers/VmController.h"

#include "app/UserDialogs.h"
#include "controllers/ControllerTreeIDs.h"
#include "controllers/ItemListTree.h"

VmController::VmController (DataModule* dm)
    : dataModule (dm),
      uID (VmControl::createId())
{
    pingSender.addChangeListener (this);
}

VmController::~VmController()
{
    pingSender.removeChangeListener (this);
    // Weak references turn null here, before anything is torn down, so a save chooser still open
    // finds no controller when it answers.
    masterReference.clear();
    mapPresets.presets.clear();
    pingSender.stopTimer();
    removeAllControls();
}

void VmController::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &pingSender)
        sendPing();
}

//==============================================================================
VmControl* VmController::addControl (std::unique_ptr<VmControl> control)
{
    jassert (control != nullptr && &control->getController() == this);

    auto* added = controls.add (std::move (control));
    sendChangeMessage();
    return added;
}

void VmController::removeControl (VmControl* control)
{
    if (control == nullptr)
        return;

    // Listeners are detached while the control still exists; removeObject then deletes it, and the
    // caller's pointer must not be used again.
    control->removeAllChangeListeners();
    controls.removeObject (control);
    sendChangeMessage();
}

void VmController::removeAllControls()
{
    // Counts down because a removal shifts the later indices: three controls go as 2, 1, 0.
    for (int i = controls.size(); --i >= 0;)
    {
        controls[i]->removeAllChangeListeners();
        controls.remove (i);
    }
}

VmControl* VmController::findControl (juce::uint32 controlId) const noexcept
{
    for (auto* control : controls)
        if (control->getId() == controlId)
            return control;

    return nullptr;
}

//==============================================================================
void VmController::writeToTree (juce::ValueTree& tree)
{
    using namespace ControllerTreeIDs;

    tree.setProperty (controllerNameId, name, nullptr);
    tree.setProperty (controllerTypeId, getTypeName(), nullptr);
    // Stored as 64 bits because a var has no unsigned type: 4000000000 would become -294967296 as
    // a 32-bit int.
    tree.setProperty (uIDId, (juce::int64) uID, nullptr);

    tree.appendChild (createItemListTree (controlsType, hardwareControlType, controls), nullptr);

    juce::ValueTree presetsTree (presetsType);

    for (auto* preset : mapPresets.presets)
    {
        juce::ValueTree presetTree (mapPresetType);
        presetTree.setProperty (nameId, preset->name, nullptr);
        presetTree.setProperty (typeIdId, preset->typeId, nullptr);
        presetTree.setProperty (controllerId, (juce::int64) preset->controllerId, nullptr);

        // A tree node can have only one parent, so a copy is appended and the preset keeps its own
        // tree.
        if (preset->presetTree.isValid())
            presetTree.appendChild (preset->presetTree.createCopy(), nullptr);

        presetsTree.appendChild (presetTree, nullptr);
    }

    juce::ValueTree mapPresetsTree (mapPresetsType);
    mapPresetsTree.appendChild (presetsTree, nullptr);
    tree.appendChild (mapPresetsTree, nullptr);

    juce::ValueTree pingerTree (pingerType);
    pingSender.writeToTree (pingerTree);
    tree.appendChild (pingerTree, nullptr);
}

void VmController::restoreFromTree (const juce::ValueTree& tree, bool keepNewId)
{
    using namespace ControllerTreeIDs;

    if (! tree.isValid())
        return;

    name = tree.getProperty (controllerNameId, name).toString();

    // Has to run before restoreMapPresets, which writes uID into the assignments. A tree without
    // the property leaves the id unchanged.
    if (! keepNewId)
        uID = (juce::uint32) (juce::int64) tree.getProperty (uIDId, (juce::int64) uID);

    const auto controlsTree = tree.getChildWithName (controlsType);

    if (controlsTree.isValid())
    {
        restoreControls (controlsTree);

        const auto presetsTree = tree.getChildWithName (mapPresetsType);

        if (presetsTree.isValid())
            restoreMapPresets (presetsTree.getChildWithName (presetsType));
    }
    else
    {
        // An older layout kept the controls directly in the controller's tree, without presets.
        restoreControls (tree);
    }

    const auto pingerTree = tree.getChildWithName (pingerType);

    if (pingerTree.isValid())
        pingSender.restoreFromTree (pingerTree);
}

void VmController::restoreControls (const juce::ValueTree& parent)
{
    // Each child becomes a control made as a button, which then reads its own settings; a child
    // for which the kind returns null is skipped.
    for (const auto& controlTree : parent)
        if (auto* control = addControl (VmControl::button))
            control->restoreFromTree (controlTree);
}

void VmController::restoreMapPresets (const juce::ValueTree& presetsTree)
{
    using namespace ControllerTreeIDs;

    // Stored presets replace the present ones, whereas restored controls are appended.
    mapPresets.presets.clear();

    for (const auto& presetTree : presetsTree)
    {
        auto* preset = mapPresets.presets.add (std::make_unique<MapPreset>());
        preset->name = presetTree.getProperty (nameId, juce::String()).toString();
        preset->typeId = presetTree.getProperty (typeIdId, juce::String()).toString();
        preset->controllerId = (juce::uint32) (juce::int64) presetTree.getProperty (controllerId, (juce::int64) 0);

        // A copy, so that re-pointing the links below never touches the tree being read.
        preset->presetTree = presetTree.getChildWithName (controllerMapPresetType).createCopy();

        // The loop variable is a handle to the shared node, so setting the property changes the
        // preset's tree. A preset without a stored map gives an invalid tree and no passes.
        for (auto assignment : preset->presetTree.getChildWithName (assignmentsType))
            assignment.setProperty (parentControllerId, (juce::int64) uID, nullptr);
    }
}

//==============================================================================
juce::String VmController::saveToFile (const juce::File& file)
{
    juce::ValueTree tree (ControllerTreeIDs::controllerFileType);
    writeToTree (tree);

    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream out (temporary.getFile(), 16384);

        if (out.openedOk())
        {
            tree.writeToStream (out);
            // Pushes the buffered bytes out now, so that a full disk shows in the status checked
            // below.
            out.flush();
        }

        // Leaving here deletes the temporary file through its destructor and never touches the
        // target.
        if (! out.openedOk() || out.getStatus().failed())
            return "the file " + file.getFullPathName() + " could not be written: " + out.getStatus().getErrorMessage();
    }

    // Runs after the block above has closed the stream, since Windows may refuse to move a file
    // that is still open.
    if (! temporary.overwriteTargetFileWithTemporary())
        return "the file " + file.getFullPathName() + " could not be replaced";

    return {};
}

void VmController::userSaveToFile()
{
    // The controller may be deleted while the chooser is open.
    UserDialogs::getCurrent().chooseFileToSave ("Save Controller", {}, "*.ctrl2",
                                                [self = juce::WeakReference<VmController> (this)] (const juce::File& file)
    {
        if (self == nullptr)
            return;

        const auto error = self->saveToFile (file);

        // The error text carries no full stop, so it completes the sentence: "The controller Desk
        // was not saved: the file ... could not be replaced."
        if (error.isNotEmpty())
            UserDialogs::getCurrent().showMessage (UserDialogs::Icon::warning, "Can't save controller",
                                                   "The controller " + self->name + " was not saved: " + error + ".");
    });
}
