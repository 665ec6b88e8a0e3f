/*
 * Shows a filter's switch and rule count, and manages one editor dialog for its rules. The dialog
 * belongs to the properties that were shown when it opened, which are remembered beside a safe
 * pointer to the editor. An update that finds other properties closes the dialog before it
 * refreshes the display.
 */
#include "ui/plugins/MidiFilterTab.h"
#include "processors/MidiProperties.h"
#include "ui/plugins/MidiFilterEditor.h"
#include "ui/shell/DialogHelpers.h"

MidiFilterTab::MidiFilterTab()
    : MidiPropertiesSection ("filterButton", "Turn Midi Filter On/Off", "filterLabel", "Filter",
                             "Filter out midi events going to this plugin"),
      editFilterButton ("editFilterButton"), filterContent ("filterContent")
{
    editFilterButton.setButtonText ("Edit");
    editFilterButton.setTooltip ("Edit the list of midi filters");
    addChild (editFilterButton);

    addLabel (filterContent, "Filter is empty", 15.0f, juce::Colours::white);
    filterContent.setTooltip ("Click Edit to change the filter");
    filterContent.setBounds (0, 32, 150, 24);

    // A resize during the base constructor would not reach this override, so the Edit button is
    // placed here.
    resized();
}

MidiFilterTab::~MidiFilterTab()
{
    closeEditorDialog();
}

MidiFilterEditor* MidiFilterTab::getOpenEditor() const noexcept
{
    return openEditor.getComponent();
}

void MidiFilterTab::update()
{
    // Stands before the null return, so that pointing the section at nothing closes the dialog as
    // well.
    if (midiProperties != editedProperties)
        closeEditorDialog();

    if (midiProperties == nullptr)
    {
        showSwitch (nullptr);
        return;
    }

    auto& filter = midiProperties->filter;
    showSwitch (&filter.enabled);

    const auto count = (int) filter.getEntries().size();
    filterContent.setText (count == 0 ? juce::String ("Filter is empty") : "Filter has " + juce::String (count) + " Items",
                           juce::dontSendNotification);
}

void MidiFilterTab::buttonClicked (juce::Button* button)
{
    if (midiProperties == nullptr)
        return;

    if (button == &powerButton)
    {
        flip (midiProperties->filter.enabled);
        midiProperties->sendChangeMessage();
    }
    else if (button == &editFilterButton)
    {
        openEditorDialog();
    }
}

void MidiFilterTab::resized()
{
    editFilterButton.setBounds (getWidth() - 64, 33, 60, 22);
}

void MidiFilterTab::openEditorDialog()
{
    // Keeps to one editor at a time, since two copies of the same list would overwrite each
    // other's changes.
    closeEditorDialog();

    // The callback may run after the section is gone, so it holds a safe pointer instead of this.
    juce::Component::SafePointer<MidiFilterTab> self (this);
    auto editor = std::make_unique<MidiFilterEditor> (midiProperties->filter, [self]
    {
        if (self != nullptr)
            self->update();
    });

    // Taken before the move below, which leaves the unique pointer empty.
    openEditor = editor.get();
    editedProperties = midiProperties;
    launchDialogAsync ("Midi Filter Editor", std::move (editor), true, this);
}

void MidiFilterTab::closeEditorDialog()
{
    // Null when the dialog was closed by other means, in which case only the remembered state is
    // reset.
    if (auto* editor = openEditor.getComponent())
    {
        // The dialog goes a moment later; until then it must not reach the filter any more.
        editor->releaseFilter();

        if (auto* dialog = editor->findParentComponentOfClass<juce::DialogWindow>())
            dialog->setVisible (false);

        closeDialogOf (*editor, 0);
    }

    openEditor = nullptr;
    editedProperties = nullptr;
}
