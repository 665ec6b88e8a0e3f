#pragma once

#include "controllers/VmControl.h"
#include "ui/controllers/ControlTransformationEditor.h"
#include "ui/look/IconButton.h"

class ControllerEditor;
class ControllerInputEditor;

/**
    The set-up editor of the selected control: its name, typed in place, a button that removes it after
    a question, and below them the controller's input editor and the transformation editor. It holds the
    control weakly and follows its change messages; without a control it is empty and disabled.
    Message thread only.
*/
class ControlEditor  : public juce::Component,
                       public juce::ChangeListener,
                       public juce::TextEditor::Listener,
                       public juce::Button::Listener
{
public:
    explicit ControlEditor (ControllerEditor&);
    ~ControlEditor() override;

    /** Edits this control (null: none), in this editor and in the input and transformation editors. */
    void setControl (VmControl*);
    VmControl* getControl() const noexcept              { return control.get(); }

    /** The input editor the controller editor has just added here (null: none); it is laid out here. */
    void setInputEditor (ControllerInputEditor*);

    /** Shows the control's name and enables the editor exactly while it has a control. */
    void refresh();

    void paint (juce::Graphics&) override  {}
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;

private:
    ControllerEditor& owner;
    juce::WeakReference<VmControl> control;
    ControllerInputEditor* inputEditor = nullptr;
    ControlTransformationEditor transformationEditor;
    juce::TextEditor nameEditor;
    juce::Label nameLabel { "lblName", "Control Name:" };
    IconButton deleteButton { "deleteControl", "Delete Control" };
    juce::Label settingsLabel { "new label", "Control Settings:" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlEditor)
};
