#pragma once

#include "cues/Cue.h"
#include "ui/shell/EditorCloser.h"
#include "ui/cues/SectionDivider.h"

class AudioPatchComponent;
class CueList;
class CueListManager;
class DataModule;

/**
    The settings of one cue list in a column, opened in a call-out box: its name, number, MIDI trigger
    device and arming, OSC triggers and whether triggers set the next cue, and the settings every list
    shares: MIDI Show Control and the timecode reader with its audio input. Every control writes at once;
    the window does not follow changes made elsewhere while it is open. It holds its list weakly: when
    the list is removed or the lists are cleared (a project closed, new or opened) it stops writing and
    closes its call-out. Message thread only.
*/
class CueListSettingsWindow  : public juce::Component,
                               public juce::TextEditor::Listener,
                               public juce::Slider::Listener,
                               public juce::Button::Listener,
                               public juce::ComboBox::Listener
{
public:
    CueListSettingsWindow (CueList&, DataModule&);
    ~CueListSettingsWindow() override;

    void resized() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

private:
    /** The list, or null once it is gone (or while the window is closing after it went). */
    CueList* getList() const;

    juce::WeakReference<Cue> cueList;
    CueListManager& manager;
    DataModule& dataModule;

    juce::Label settingsHeader, listNameLabel, listNumberLabel, midiHeader, midiDeviceLabel, mscSettingsLabel,
                mscIdLabel, oscHeader, oscNote, timecodeHeader;
    SectionDivider divider1, divider2, divider3, divider4;
    juce::TextEditor nameEditor, numberEditor;
    juce::ToggleButton triggerSetsNextToggle, toggleMidiArm, mscEnableButton, oscTriggerToggle, timecodeToggle;
    juce::ComboBox midiDeviceChoice;
    juce::Slider sliderMscId;
    juce::TextButton oscControlButton;
    std::unique_ptr<AudioPatchComponent> timecodePatch;
    EditorCloser closer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListSettingsWindow)
};
