/*
 * Builds the template dialog's form and passes what was typed to a callback. launchAsync creates
 * the component, hands it to a dialog and directs the keyboard to the name field. From then on
 * buttonClicked drives everything: Save calls the callback and closes with 1, Cancel closes with 0
 * without calling it.
 */
#include "ui/shell/NewTemplateComponent.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    const juce::Colour background (0xff313131);

    void setUpEditor (juce::TextEditor& editor, bool multiLine, const juce::String& tooltip)
    {
        editor.setMultiLine (multiLine);
        // Return adds a line only in a multi-line editor.
        editor.setReturnKeyStartsNewLine (multiLine);
        editor.setReadOnly (false);
        editor.setScrollbarsShown (true);
        editor.setCaretVisible (true);
        editor.setPopupMenuEnabled (true);
        editor.setTooltip (tooltip);
    }
}

NewTemplateComponent::NewTemplateComponent (SaveCallback callback)
    : onSave (std::move (callback))
{
    setUpEditor (nameEditor, false, "Name of the new template");
    setUpEditor (descEditor, true, "Describe the template");
    saveButton.setButtonText ("Save");
    cancelButton.setButtonText ("Cancel");

    addDialogChild (*this, nameEditor);
    setUpDialogLabel (*this, nameLabel, 15.0f, { 6, 23, 150, 24 });
    addDialogChild (*this, descEditor);
    setUpDialogLabel (*this, descLabel, 15.0f, { 7, 76, 150, 24 });
    setUpDialogLabel (*this, titleLabel, 20.0f, { 2, 0, 150, 24 });
    addDialogChild (*this, saveButton, this);
    addDialogChild (*this, cancelButton, this);

    // Setting the size runs resized, which places the editors and buttons; the labels have the
    // fixed rectangles given above.
    setSize (400, 200);
}

NewTemplateComponent::~NewTemplateComponent()
{
    saveButton.removeListener (this);
    cancelButton.removeListener (this);
}

juce::DialogWindow* NewTemplateComponent::launchAsync (SaveCallback onSave)
{
    auto content = std::make_unique<NewTemplateComponent> (std::move (onSave));
    // Taken before the pointer is moved away. Moving a unique_ptr leaves the object where it is,
    // so the reference stays valid while the component lives.
    auto& field = content->nameEditor;
    auto* dialog = launchDialogAsync ("New Template", std::move (content));
    giveKeysToField (dialog, field);
    return dialog;
}

void NewTemplateComponent::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void NewTemplateComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    nameEditor.setBounds (10, 47, w - 20, 24);
    descEditor.setBounds (11, 100, w - 20, 63);
    // At the width of 400 the buttons meet in the middle: Save spans 50 to 200, Cancel 200 to 350.
    saveButton.setBounds (50, h - 30, 150, 24);
    cancelButton.setBounds (w - 200, h - 30, 150, 24);
}

void NewTemplateComponent::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
    {
        const auto name = nameEditor.getText();

        // Only a completely empty name is replaced; one made of spaces is passed on as typed.
        if (onSave != nullptr)
            onSave (name.isEmpty() ? juce::String ("New Template") : name, descEditor.getText());

        closeDialogOf (*this, 1);
    }
    else if (button == &cancelButton)
    {
        closeDialogOf (*this, 0);
    }
}
