#pragma once

#include "ui/plugins/MidiPropertiesSection.h"

class MidiFilterEditor;

/**
    The "Filter" section: switches the MIDI filter on and off, tells how many rules it has, and opens
    the "Midi Filter Editor" dialog on them.

    The dialog edits the filter of the properties shown when it opened. It is closed as soon as the
    section shows other properties (or none) and when the section goes, so that it never outlives the
    properties it edits. Message thread only.
*/
class MidiFilterTab  : public MidiPropertiesSection
{
public:
    MidiFilterTab();
    ~MidiFilterTab() override;

    void update() override;
    void buttonClicked (juce::Button*) override;
    void resized() override;

    /** The open dialog's editor, or null. */
    MidiFilterEditor* getOpenEditor() const noexcept;

    juce::TextButton editFilterButton;
    juce::Label filterContent;

private:
    void openEditorDialog();
    void closeEditorDialog();

    juce::Component::SafePointer<MidiFilterEditor> openEditor;
    juce::WeakReference<VmProcessorBase::MidiProperties> editedProperties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFilterTab)
};
