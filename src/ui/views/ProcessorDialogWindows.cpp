/*
 * Opens the rename prompt, the chain settings dialog and the plug-in menu, and returns at once.
 * Answers come back later through the callbacks passed in, so whatever those callbacks capture
 * must still be valid when the user responds.
 */
#include "ui/views/ProcessorDialogWindows.h"
#include "ui/library/PluginMenuComponent.h"
#include "ui/look/AskForName.h"
#include "ui/shell/DialogHelpers.h"
#include "ui/views/ChainSettingsComp.h"

namespace
{
    const juce::String nameBox ("NameBox");

    // Button return values of the rename prompt; a result other than 1 or 2 is reported as cancel.
    enum { cancelResult = 0, okResult = 1, nextResult = 2 };
}

void ProcessorDialogWindows::askForProcessorName (const juce::String& name,
                                                  std::function<void (RenameAnswer, const juce::String&)> onAnswer)
{
    // Not deleted here: the last argument of enterModalState() makes the modal manager delete the
    // window once it is dismissed.
    auto* window = new juce::AlertWindow ("Rename Plugin", {}, juce::MessageBoxIconType::NoIcon);
    window->addTextEditor (nameBox, name, "New name:");
    window->addButton ("OK", okResult, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Next", nextResult, juce::KeyPress (juce::KeyPress::tabKey));
    window->addButton ("Cancel", cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));
    prepareTextPrompt (*window, nameBox);

    // The modal manager calls back before it deletes the prompt, so its text is still there.
    window->enterModalState (true, juce::ModalCallbackFunction::create (
        [prompt = juce::Component::SafePointer<juce::AlertWindow> (window), onAnswer] (int result)
        {
            // An empty callback is allowed, and the answer is then dropped.
            if (onAnswer == nullptr)
                return;

            // The safe pointer turns null if the window has already gone, which gives an empty
            // text. The text is passed on for cancel too, so the receiver must look at the answer
            // before using it.
            const auto text = prompt != nullptr ? prompt->getTextEditorContents (nameBox) : juce::String();
            onAnswer (result == okResult ? RenameAnswer::ok : result == nextResult ? RenameAnswer::next : RenameAnswer::cancel, text);
        }), true);
}

void ProcessorDialogWindows::editChainSettings (const ProcessorChain::ChainSettings& settings, DataModule* forNewChains,
                                                ChainManager& chains, std::weak_ptr<ProcessorChain> existing,
                                                std::function<void (const ProcessorChain::ChainSettings&)> onConfirm)
{
    // A non-null forNewChains also serves as the flag that the settings are for new chains. The
    // callback is copied into the lambda because it runs after this function has returned.
    auto content = std::make_unique<ChainSettingsComp> (settings, forNewChains, forNewChains != nullptr,
                                                        [onConfirm] (const ProcessorChain::ChainSettings& edited)
                                                        {
                                                            if (onConfirm != nullptr)
                                                                onConfirm (edited);
                                                        });

    // Only a dialog for an existing chain is tied to one. The weak pointer does not keep that
    // chain alive while the dialog is open. This has to happen before content is moved into the
    // dialog below.
    if (forNewChains == nullptr)
        content->closeWhenChainGoes (chains, std::move (existing));

    launchDialogAsync ("Chain Settings", std::move (content), false);
}

void ProcessorDialogWindows::choosePluginType (PluginTypeManager& types, juce::Rectangle<int> screenArea,
                                               std::function<void (const juce::PluginDescription&)> onChosen)
{
    // The callback is handed over unchecked, so unlike the two functions above, nothing here
    // filters out an empty one.
    PluginMenuComponent::getInstance (types).showMenu (screenArea, std::move (onChosen));
}
