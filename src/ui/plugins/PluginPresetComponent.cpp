/*
 * Lists the programs and preset files that the library holds for the shown plug-in's type and
 * loads the one that is double-clicked. The base class supplies the plug-in and calls the update
 * methods, which empty the tree and fill it again from the library's node for that type. Each tree
 * item carries its library entry, so a double click hands loadEntry all it needs. From there a
 * program entry only switches the program, while a file entry is read into memory and passed on in
 * the way its plug-in format requires.
 */
#include "ui/plugins/PluginPresetComponent.h"
#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/PresetLibraryIDs.h"
#include "app/UserDialogs.h"
#include "processors/LibraryController.h"
#include "processors/PluginContainer.h"

#include <algorithm>
#include <new>

namespace
{
    /** Hands a preset file's bytes to a VST3 plug-in through its own preset interface. */
    struct Vst3PresetLoader  : public juce::ExtensionsVisitor
    {
        explicit Vst3PresetLoader (const juce::MemoryBlock& data) : preset (data) {}

        // Called back only for a VST3 instance, from within getExtensions. The block is held by
        // reference, so it must live until that call returns.
        void visitVST3Client (const VST3Client& client) override    { client.setPreset (preset); }

        // Not a copy: a preset may be as large as the memory allows.
        const juce::MemoryBlock& preset;
    };
}

PluginPresetComponent::PluginPresetComponent (PluginWindowManager& manager, DataModule& dm)
    : PluginEditorBase (manager, dm)
{
    auto rootItem = std::make_unique<SimpleTreeView::SimpleTreeViewItem> ("root", true, juce::ValueTree());
    // The raw pointer is taken before ownership moves to the tree; it stays usable as long as the
    // tree keeps this root item.
    root = rootItem.get();
    tree.setRootItem (std::move (rootItem));
    tree.setRootItemVisible (false);
    addAndMakeVisible (tree);
    tree.getProperties().set ("test-id", tree.getName());

    tree.onItemDoubleClicked = [this] (juce::ValueTree entry, bool) { loadEntry (entry); };

    // Lets the application's keyboard shortcuts work while the keyboard focus is in this panel.
    if (commandManager != nullptr)
        addKeyListener (commandManager->getKeyMappings());

    setBounds (getX(), getY(), 233, 184);
    setEnabled (false);
    shownEntry = {};
    clearEntries();
}

PluginPresetComponent::~PluginPresetComponent() = default;

void PluginPresetComponent::resized()
{
    tree.setBounds (3, 3, getWidth() - 6, getHeight() - 6);
}

void PluginPresetComponent::clearEntries()
{
    root->clearSubItems();
}

void PluginPresetComponent::updateForNoProcessor()
{
    setEnabled (false);
    shownEntry = {};
    clearEntries();
}

void PluginPresetComponent::updateForProcessor()
{
    auto* container = dynamic_cast<PluginContainer*> (plugin.get());

    // The base also calls this for an attached instance of a shown chain, which has no presets.
    if (container == nullptr)
    {
        updateForNoProcessor();
        return;
    }

    setEnabled (true);
    // Reset first, so that a container without a hosted instance shows an empty list and not the
    // entries of the plug-in before it.
    shownEntry = {};

    if (auto* instance = container->getHostedInstance())
        shownEntry = dataModule->getLibraryController().getLibraryData()
                         .getChildWithName (LibraryController::getPluginTypeKey (instance->getPluginDescription()));

    clearEntries();

    // Looking up a child of an invalid ValueTree gives another invalid one with no children, so a
    // type unknown to the library needs no check of its own.
    const auto programs = shownEntry.getChildWithName (PresetLibraryIDs::programs);
    const auto files = shownEntry.getChildWithName (PresetLibraryIDs::presetFiles);
    // Folders appear only when there is something to tell apart: 16 programs and no files are
    // listed directly, 16 programs and 3 files go into two folders.
    const auto bothKinds = programs.getNumChildren() > 0 && files.getNumChildren() > 0;

    addEntries (*root, programs, "Programs", bothKinds);
    addEntries (*root, files, "Presets", bothKinds);
}

void PluginPresetComponent::addEntries (SimpleTreeView::SimpleTreeViewItem& parent, const juce::ValueTree& group,
                                        const juce::String& folderText, bool inFolder)
{
    // Also covers an invalid group, and keeps an empty folder from being shown.
    if (group.getNumChildren() == 0)
        return;

    auto* target = &parent;
    std::unique_ptr<SimpleTreeView::SimpleTreeViewItem> folder;

    if (inFolder)
    {
        folder = std::make_unique<SimpleTreeView::SimpleTreeViewItem> (folderText, true, group);
        target = folder.get();
    }

    // The library keeps a type's programs last first; they are shown by program number.
    juce::Array<juce::ValueTree> entries;

    // Copies of a ValueTree refer to the same node: sorting the array leaves the library's order
    // alone, and the items still point at the library's entries.
    for (const auto& entry : group)
        entries.add (entry);

    // Compared as numbers, so 10 comes after 9. Programs with equal numbers keep the library's
    // order, as do preset files, which are not sorted.
    if (group.hasType (PresetLibraryIDs::programs))
        std::stable_sort (entries.begin(), entries.end(), [] (const juce::ValueTree& a, const juce::ValueTree& b)
        {
            return static_cast<int> (a[PresetLibraryIDs::programNumber]) < static_cast<int> (b[PresetLibraryIDs::programNumber]);
        });

    for (const auto& entry : entries)
        target->addSubItem (new SimpleTreeView::SimpleTreeViewItem (entry[PresetLibraryIDs::programName].toString(),
                                                                    false, entry));

    if (folder != nullptr)
    {
        // After release the parent owns the folder and the local pointer is null, so the folder is
        // fetched back as the last sub-item to be closed.
        parent.addSubItem (folder.release());
        parent.getSubItem (parent.getNumSubItems() - 1)->setOpen (false);
    }
}

void PluginPresetComponent::loadEntry (const juce::ValueTree& entry)
{
    auto* container = dynamic_cast<PluginContainer*> (plugin.get());

    if (container == nullptr)
        return;

    const auto dataType = entry[PresetLibraryIDs::dataType].toString();

    // Needs no file and no hosted instance here; the container switches the program itself.
    if (dataType == PresetLibraryIDs::programDataType)
    {
        container->setCurrentProgram (static_cast<int> (entry[PresetLibraryIDs::programNumber]));
        return;
    }

    if (dataType != PresetLibraryIDs::fileDataType)
        return;

    // A relative path names a file in the working directory, as it does for the system.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (entry[PresetLibraryIDs::filePath].toString());

    // The size is checked before reading, which keeps the cast to int further down in range. A
    // missing or larger file is passed over without a message.
    if (! file.existsAsFile() || file.getSize() > maximumPresetFileSize)
        return;

    juce::MemoryBlock data;

    // Presets are read whole however large (a sampler's holds its samples): one that does not fit in
    // the memory left is refused with a message, not the end of the program.
    try
    {
        if (! file.loadFileAsData (data))
            return;
    }
    catch (const std::bad_alloc&)
    {
        juce::Logger::writeToLog ("Preset file too large for the memory left: " + file.getFullPathName());
        UserDialogs::getCurrent().showMessage (UserDialogs::Icon::warning, tooLargeTitle,
                                               "The preset \"" + file.getFileName() + "\" is too large to load.");
        return;
    }

    auto* instance = container->getHostedInstance();

    // A container may be without a hosted instance; the data just read is then dropped.
    if (instance == nullptr)
        return;

    const auto format = instance->getPluginDescription().pluginFormatName;

    if (format == "VST3")
    {
        Vst3PresetLoader loader (data);
        instance->getExtensions (loader);
    }
    else if (format == "AudioUnit")
    {
        // An AudioUnit preset file is taken as the plug-in's whole state, so it replaces the
        // present settings.
        instance->setStateInformation (data.getData(), static_cast<int> (data.getSize()));
    }
}
