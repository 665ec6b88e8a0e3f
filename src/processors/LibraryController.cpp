/*
 * Fills one tree with a node per plug-in type, from two sources. Programs are read from the first
 * hosted instance as it is added; preset files arrive later, when the finder's callback posts them
 * to the message thread. Both paths go through getOrCreatePluginNode, so they meet in the same
 * node. A node's presence also marks its type as handled, which keeps later instances from listing
 * or searching again.
 */
#include "processors/LibraryController.h"
#include "processors/PluginContainer.h"

LibraryController::LibraryController (juce::File userPresetFolder, juce::File systemPresetFolder)
{
    // The finder reports on its own thread; the tree changes on the message thread, while this
    // controller still exists.
    auto onResult = [weakThis = juce::WeakReference<LibraryController> (this)] (const juce::PluginDescription& description,
                                                                               const juce::Array<juce::File>& files)
    {
        // Description and files are copied into the message, since the finder's references may be
        // gone when it runs.
        juce::MessageManager::callAsync ([weakThis, description, files]
        {
            if (auto* controller = weakThis.get())
                controller->addPresetFiles (description, files);
        });
    };

    finder = std::make_unique<PluginPresetsFinder> (std::move (userPresetFolder), std::move (systemPresetFolder), std::move (onResult));
}

LibraryController::~LibraryController()
{
    // The finder stops before the tree goes; results it posted find no controller.
    finder.reset();
}

juce::Identifier LibraryController::getPluginTypeKey (const juce::PluginDescription& description)
{
    return description.descriptiveName + "-" + description.pluginFormatName;
}

void LibraryController::processorAdded (std::shared_ptr<VmProcessorBase> processor)
{
    // A null processor, one of another class and a container without an instance all stop here; no
    // node is made, so a later instance can still list its type.
    auto* plugin = dynamic_cast<PluginContainer*> (processor.get());
    auto* instance = plugin != nullptr ? plugin->getHostedInstance() : nullptr;

    if (instance == nullptr)
        return;

    const auto description = instance->getPluginDescription();

    if (libraryData.getChildWithName (getPluginTypeKey (description)).isValid())
        return;

    auto programs = getOrCreatePluginNode (description).getChildWithName (PresetLibraryIDs::programs);
    programs.removeAllChildren (nullptr);

    // Each program goes in at index 0, so the list runs backwards: three programs end up as 2, 1,
    // 0. programNumber keeps the index the instance knows.
    for (int i = 0; i < instance->getNumPrograms(); ++i)
        programs.addChild (juce::ValueTree (PresetLibraryIDs::program + juce::String (i),
                                            { { PresetLibraryIDs::programName, instance->getProgramName (i) },
                                              { PresetLibraryIDs::dataType, PresetLibraryIDs::programDataType },
                                              { PresetLibraryIDs::programNumber, i } }),
                           0, nullptr);

    finder->queue (description);
}

juce::ValueTree LibraryController::getOrCreatePluginNode (const juce::PluginDescription& description)
{
    const auto key = getPluginTypeKey (description);
    auto node = libraryData.getChildWithName (key);

    if (node.isValid())
        return node;

    // Both children are in place before the node joins the tree, so callers can look them up
    // without a check and a tree listener sees a complete node.
    node = juce::ValueTree (key);
    node.appendChild (juce::ValueTree (PresetLibraryIDs::presetFiles), nullptr);
    node.appendChild (juce::ValueTree (PresetLibraryIDs::programs), nullptr);
    libraryData.addChild (node, 0, nullptr);
    return node;
}

void LibraryController::addPresetFiles (const juce::PluginDescription& description, const juce::Array<juce::File>& files)
{
    auto presetFiles = getOrCreatePluginNode (description).getChildWithName (PresetLibraryIDs::presetFiles);

    // As with the programs, each file goes in front, so the array's last file comes first.
    for (const auto& file : files)
        presetFiles.addChild (juce::ValueTree (PresetLibraryIDs::presetFiles,
                                               { { PresetLibraryIDs::filePath, file.getFullPathName() },
                                                 { PresetLibraryIDs::programName, file.getFileNameWithoutExtension() },
                                                 { PresetLibraryIDs::dataType, PresetLibraryIDs::fileDataType } }),
                              0, nullptr);
}
