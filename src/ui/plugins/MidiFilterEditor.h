#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processors/MidiFilter.h"

#include <functional>

/**
    The content of the "Midi Filter Editor" dialog: the list of a MIDI filter's rules on the right, the
    controls of the selected rule on the left.

    The audio thread reads the filter's rules while the dialog is open, so the editor works on its own
    copy and publishes the whole list to the filter after every change; the next processed block sees
    the complete new list. Removing a rule also sends the owning properties' change message; additions
    and edits are announced through the close callback, which only "Ok" runs.

    The editor does not own the filter. Its owner calls releaseFilter before the filter goes away;
    from then on the editor changes nothing. Message thread only.
*/
class MidiFilterEditor  : public juce::Component,
                          public juce::ListBoxModel,
                          public juce::Button::Listener,
                          public juce::ComboBox::Listener,
                          public juce::Slider::Listener
{
public:
    MidiFilterEditor (MidiFilter& filterToEdit, std::function<void()> onClose);
    ~MidiFilterEditor() override;

    /** The text of a rule's row, e.g. "Controller Number 7" or "All Pitch Wheel messages". */
    static juce::String getRowText (const MidiFilterEntry&);

    /** Forgets the filter: the editor's controls no longer reach it. */
    void releaseFilter();

    MidiFilter* getFilter() const noexcept      { return filter; }

    /** The index of the rule being edited, -1 for none. */
    int getCurrentIndex() const noexcept        { return currentIndex; }

    //==============================================================================
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows the current rule in the controls, or disables them without one. */
    void updateControls();

    /** Enables or disables the controls of the current rule. */
    void enableControls (bool shouldBeEnabled);

    //==============================================================================
    static constexpr int numMessageTypes = 8;

    juce::Label labelMsgType, labelMode, labelMessageNr, labelRange, labelTo;
    juce::ToggleButton toggleNoteOn, toggleNoteOff, toggleNoteOnOff, toggleController,
                       toggleProgram, togglePitch, toggleAfterTouch, toggleActiveSense;
    juce::ComboBox modeCombo;
    juce::Slider sliderMessageNr, sliderFrom, sliderTo;
    juce::TextButton addButton, removeButton, okButton;
    juce::ListBox listBox;

private:
    MidiFilterEntry* getCurrentEntry();
    int getTypeOfToggle (const juce::Button*) const;
    void publish();
    void refreshList();
    void setValueControlsVisible (bool number, bool range);

    MidiFilter* filter;
    std::vector<MidiFilterEntry> entries;
    int currentIndex = -1;
    std::function<void()> closeCallback;
    std::array<juce::ToggleButton*, numMessageTypes> typeToggles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFilterEditor)
};
