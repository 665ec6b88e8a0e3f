#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The content of the "New Template" dialog: a name and a description for saving the open project as a
    template. "Save" hands both to the save callback ("New Template" when no name was typed) and closes
    the dialog; "Cancel" closes it. Message thread only.
*/
class NewTemplateComponent  : public juce::Component,
                              public juce::Button::Listener
{
public:
    using SaveCallback = std::function<void (const juce::String& name, const juce::String& description)>;

    explicit NewTemplateComponent (SaveCallback onSave);
    ~NewTemplateComponent() override;

    /** Opens the "New Template" dialog without waiting; the dialog owns a new component. */
    static juce::DialogWindow* launchAsync (SaveCallback onSave);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    SaveCallback onSave;

    juce::TextEditor nameEditor { "nameEditor" };
    juce::Label nameLabel { "nameLabel", "Template Name:" };
    juce::TextEditor descEditor { "descEditor" };
    juce::Label descLabel { "descLabel", "Description:" };
    juce::Label titleLabel { "new label", "New Template" };
    juce::TextButton saveButton { "btnSave" };
    juce::TextButton cancelButton { "btnCancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewTemplateComponent)
};
