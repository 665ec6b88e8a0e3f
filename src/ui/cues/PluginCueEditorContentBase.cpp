/*
 * Fills a processor chooser with ids as item ids and carries the user's choice back into the cue's
 * action. The ids are unsigned in the project and signed in the combo box; the casts both ways
 * keep their bits. A choice runs through takeChosenProcessor(), which ends in the page's own
 * getCurrentSettings().
 */
#include "ui/cues/PluginCueEditorContentBase.h"

#include "app/DataModule.h"
#include "cues/PluginCueAction.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "processors/PluginContainer.h"

void PluginCueEditorContentBase::fillProcessorChooser (juce::ComboBox& box, const PluginCueAction& action,
                                                       bool withChainPlugins)
{
    box.clear (juce::dontSendNotification);

    // A copy, so that a change of the list during the walk cannot disturb it.
    const auto processors = dataModule.getProcessorManager().getProcessors();
    // Items go into the box's root menu directly, because the combo box's own addItem() cannot add
    // a sub-menu.
    auto& menu = *box.getRootMenu();

    for (auto& processor : processors)
    {
        switch (processor->getProcessorType())
        {
            case VmProcessorBase::processorChain:
            {
                juce::PopupMenu plugins;

                if (withChainPlugins)
                    if (auto* chain = dynamic_cast<ProcessorChain*> (processor.get()))
                        for (auto& plugin : chain->getProcessors())
                            plugins.addItem ((int) plugin->getUid(), plugin->getName());

                // The last argument gives the sub-menu's title an id of its own, which makes the
                // chain choosable even when the sub-menu is empty.
                menu.addSubMenu (processor->getName(), plugins, true, nullptr, false, (int) processor->getUid());
                break;
            }

            case VmProcessorBase::hostedPlugin:
                // A plug-in inside a chain is left out here, as it belongs under that chain's
                // sub-menu.
                if (! processor->isInChain())
                    menu.addItem ((int) processor->getUid(), processor->getName());
                break;

            default:
                break;
        }
    }

    // Done after the menu is built, since the box looks the id up in it; an id that is not there
    // leaves the box without a selection.
    box.setSelectedId ((int) action.getPluginId(), juce::dontSendNotification);
}

void PluginCueEditorContentBase::takeChosenProcessor (PluginCueAction& action, const juce::ComboBox& box)
{
    // The id is stored first, so that the cue already points at the new processor when its name
    // and settings are taken.
    action.setPluginId ((juce::uint32) box.getSelectedId());
    action.updateDefaultName();
    getCurrentSettings();
}

std::shared_ptr<VmProcessorBase> PluginCueEditorContentBase::findProcessor (int processorId) const
{
    // A combo box reports 0 when nothing is selected, so 0 means no processor and is not looked
    // up.
    return processorId != 0 ? dataModule.getProcessorManager().getProcessorById ((juce::uint32) processorId)
                            : nullptr;
}

void PluginCueEditorContentBase::setUpProcessorChooser (juce::ComboBox& box, juce::Label& label)
{
    box.setName ("comboPlugin");
    box.setTooltip ("Plugin to change MIDI routing on");
    styleComboBox (box);

    label.setName ("new label");
    label.setText ("Processor:", juce::dontSendNotification);
    styleLabel (label);
}
