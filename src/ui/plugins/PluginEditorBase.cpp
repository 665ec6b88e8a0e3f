/*
 * Turns a change of the selection into a swap of the processor shown: the old one is let go, the
 * new uid is looked up, listening starts and the derived editor refreshes. The derived hooks run
 * in a fixed order, detachFromProcessor, processorResolved, attachToProcessor, then the update.
 */
#include "ui/plugins/PluginEditorBase.h"
#include "app/DataModule.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "ui/plugins/PluginWindowManager.h"

PluginEditorBase::PluginEditorBase (PluginWindowManager& manager, DataModule& dm)
    : windowManager (&manager), dataModule (&dm)
{
    windowManager->getSelection().addChangeListener (this);
}

PluginEditorBase::~PluginEditorBase()
{
    // detachFromProcessor can't be called here: the derived part is already destroyed.
    windowManager->getSelection().removeChangeListener (this);

    if (processor != nullptr)
        processor->removeListener (this);

    plugin.reset();
    processor.reset();
}

void PluginEditorBase::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto& selection = windowManager->getSelection();

    if (source != &selection)
        return;

    // Only the first selected item counts; 0 stands for no selection.
    const auto uid = selection.getNumSelected() > 0 ? selection.getSelectedItem (0) : 0u;

    releaseProcessor();

    if (uid != 0)
    {
        auto& processors = dataModule->getProcessorManager();
        plugin = processors.getPluginById (uid);
        processor = processors.getProcessorById (uid);
    }

    processorResolved();

    if (processor != nullptr)
    {
        processor->addListener (this);
        attachToProcessor();
    }

    updateEditor();
}

void PluginEditorBase::releaseProcessor()
{
    if (plugin == nullptr && processor == nullptr)
        return;

    if (auto shown = processor != nullptr ? processor : plugin)
        shown->removeListener (this);

    // Runs before the pointers are cleared, so the derived editor can still reach the processor it
    // listens to.
    detachFromProcessor();
    plugin.reset();
    processor.reset();
}

void PluginEditorBase::updateEditor()
{
    if (processor != nullptr && (plugin != nullptr || followsAnyProcessor))
        updateForProcessor();
    else
        updateForNoProcessor();
}

void PluginEditorBase::processorStructureChanged (VmProcessorBase*, int kind)
{
    if (kind == 0)
        updateForProcessor();
}
