#include "ui/shell/ViewSetPrompt.h"

#include "app/DataModule.h"
#include "app/ProjectManager.h"
#include "ui/look/AskForName.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/ViewSetGrid.h"

void showViewSetPrompt (const juce::String& title, const juce::String& label, const juce::String& text,
                        std::function<void (const juce::String&)> onOk)
{
    static const juce::String editorName ("namebox");

    auto* box = new juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon);
    box->addTextEditor (editorName, text, label);
    box->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    box->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    prepareTextPrompt (*box, editorName);

    // The box is deleted only after the callback has read its editor.
    box->enterModalState (true, juce::ModalCallbackFunction::create ([box, onOk = std::move (onOk)] (int result)
                                {
                                    if (result != 0 && onOk != nullptr)
                                        onOk (box->getTextEditorContents (editorName));
                                }),
                          true);
}

void showViewSetRenamePrompt (PluginWindowManager& windows, int viewSetId, bool announce, std::function<void()> afterRename)
{
    auto* set = windows.getViewSet (ViewSetGrid::indexOfSet (windows, viewSetId));

    if (set == nullptr)
        return;

    // The window manager lives as long as the main component, longer than any prompt.
    showViewSetPrompt ("Rename View Set", "View Set Name:", set->getName(),
                       [&windows, viewSetId, announce, afterRename = std::move (afterRename)] (const juce::String& name)
                       {
                           if (auto* renamed = windows.getViewSet (ViewSetGrid::indexOfSet (windows, viewSetId)))
                           {
                               // A project whose set was renamed must ask to be saved when it closes.
                               renamed->setName (name);
                               windows.getDataModule().getProjectManager().markChanged();

                               // Announced (from the grid), the window manager's listeners hear of it; the OSC
                               // controllers compare the text with the manager's other action messages.
                               if (announce)
                               {
                                   windows.sendChangeMessage();
                                   windows.sendActionMessage ("ViewSetRename");
                               }
                           }

                           if (afterRename != nullptr)
                               afterRename();
                       });
}
