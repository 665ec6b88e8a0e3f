/*
 * Hosts JUCE's key-mapping editor above an OK button; edits go straight into the mapping set
 * passed in, so OK only has to save that set and close the dialog.
 */
#include "ui/options/ShortcutEditor.h"
#include "app/KeyMappingsFile.h"
#include "ui/shell/DialogHelpers.h"

ShortcutEditor::ShortcutEditor (juce::KeyPressMappingSet& keyMappings)
    : mappings (keyMappings),
      mapEditor (keyMappings, true)
{
    mapEditor.setName ("mapEditor");
    addDialogChild (*this, mapEditor);

    btnOk.setButtonText ("OK");
    addDialogChild (*this, btnOk, this);

    setSize (500, 600);
}

ShortcutEditor::~ShortcutEditor() = default;

void ShortcutEditor::resized()
{
    // The bottom 35 pixels belong to the button: at 500 by 600 the editor is 565 high and OK sits
    // at x 394, y 573.
    mapEditor.setBounds (0, 0, getWidth(), getHeight() - 35);
    btnOk.setBounds (getWidth() - 106, getHeight() - 27, 100, 24);
}

void ShortcutEditor::buttonClicked (juce::Button* button)
{
    if (button != &btnOk)
        return;

    // A failed save does not keep the dialog open: the box is asynchronous and the close below
    // follows at once.
    if (const auto saved = KeyMappingsFile::save (mappings); saved.failed())
    {
        juce::Logger::writeToLog (saved.getErrorMessage());
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Keyboard shortcuts not saved",
                                                saved.getErrorMessage());
    }

    // Closing deletes this editor: nothing of it is touched afterwards.
    closeDialogOf (*this, 1);
}

juce::DialogWindow* ShortcutEditor::launch (juce::ApplicationCommandManager& manager, juce::Component* centreAround)
{
    return launchDialogAsync (title, std::make_unique<ShortcutEditor> (*manager.getKeyMappings()), true, centreAround);
}
