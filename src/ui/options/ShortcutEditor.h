#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/**
    "Edit Keyboard Shortcuts": the framework's key-mapping editor on the live key mappings of the global
    command manager, so every change (and "reset to defaults") takes effect at once. OK also stores the
    differences from the default keys in "KeyCommands.xml", which the next start restores, and closes the
    dialog; closing it otherwise keeps the changes only until the program quits. A file that cannot be
    written is said in a message box. Message thread only.
*/
class ShortcutEditor  : public juce::Component,
                        public juce::Button::Listener
{
public:
    explicit ShortcutEditor (juce::KeyPressMappingSet&);
    ~ShortcutEditor() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;

    static constexpr const char* title = "Edit Keyboard Shortcuts";

    /** Opens a new editor on the command manager's mappings in a dialog that owns it, centred around the
        component, closed by Escape, with the look's own title bar and resizable; returns at once. */
    static juce::DialogWindow* launch (juce::ApplicationCommandManager&, juce::Component* centreAround);

private:
    juce::KeyPressMappingSet& mappings;
    juce::KeyMappingEditorComponent mapEditor;
    juce::TextButton btnOk { "btnOk" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShortcutEditor)
};
