#pragma once

#include "ui/controllers/ControllerInputEditor.h"

//==============================================================================
/**
    The input editor of OSC controllers and the Companion bridge: the control's OSC address, typed or
    learned from the next plain address the controller receives, and whether learning also renames the
    control (the per-user setting "renameOSCLearn", shared by every OSC controller). A typed address
    goes into the control at each keystroke, cleaned, while the field keeps the text as typed.
    Message thread only.
*/
class OSCcontrollerInputEditor  : public ControllerInputEditor,
                                  private juce::TextEditor::Listener,
                                  private juce::Button::Listener
{
public:
    OSCcontrollerInputEditor();
    ~OSCcontrollerInputEditor() override;

    void updateFromControl() override;
    void resized() override;

    juce::TextEditor editAddress;
    juce::TextButton learnButton { "Learn" };
    juce::ToggleButton renameButton { "Learn Name" };

private:
    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;

    juce::Label addressLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCcontrollerInputEditor)
};
