#pragma once

#include "ui/cues/CueEditorContentBase.h"

class MidiMuteCue;

/**
    The page "Midi Mute" of a MIDI mute cue: one row per processor of the project, which a click cycles
    through muted (pink), not muted (green) and left alone (plain), with buttons to clear the cue or to
    mute everything. Rows are painted from the cue and the processor list as they are now; the row count
    is re-read at every change of the cue.
*/
class MidiMuteCueEditor  : public CueEditorContentBase,
                           public juce::ListBoxModel,
                           public juce::Button::Listener
{
public:
    MidiMuteCueEditor (Cue* cue, DataModule&);
    ~MidiMuteCueEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void refreshFromCue() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void buttonClicked (juce::Button*) override;

    static constexpr juce::uint32 mutedRowColour = 0xffff097a;
    static constexpr juce::uint32 unmutedRowColour = 0xff99eb3f;

private:
    MidiMuteCue* typedCue() const;

    juce::ListBox listBox { "listBox", this };
    juce::TextButton btnClear { "btnClear" };
    juce::TextButton btnAll { "btnAll" };
    juce::Label mutedLegend { "new label", "Muted:" };
    juce::Label notMutedLegend { "new label", "Not Muted:" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMuteCueEditor)
};
