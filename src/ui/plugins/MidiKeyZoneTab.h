#pragma once

#include "ui/plugins/MidiPropertiesSection.h"

class DataModule;
class MidiLearnerSender;

/**
    The "Key Zone" section: switches the key zone on and off, shows its bounds as note names, learns
    either bound from the next note played, and resets the zone.

    A processor's zone learns from the processor's own incoming MIDI. In cue mode (properties that no
    processor plays, such as a routing cue's copy) it learns from every MIDI input through the MIDI
    handler's shared learn sender instead. A learn the section started ends when the section is pointed
    at other properties, and when the section goes. Message thread only.
*/
class MidiKeyZoneTab  : public MidiPropertiesSection
{
public:
    MidiKeyZoneTab();
    ~MidiKeyZoneTab() override;

    /** Learn from every MIDI input (needs the data module) rather than from the properties' processor. */
    bool cueMode = false;
    DataModule* dataModule = nullptr;

    void update() override;
    void buttonClicked (juce::Button*) override;
    void resized() override;

    /** "C-1" for 0, "C4" for 60, "G9" for 127; empty outside 0 to 127. */
    static juce::String getNoteName (int noteNumber);

    juce::Label labelActiveZone;
    juce::TextButton keyZoneStartButton, keyZoneEndButton, keyZoneClearButton;

private:
    MidiLearnerSender* getLearnSender();
    void endLearn();
    void resetLearnButtons();

    // Whose key zone learns: weakly, like the properties shown.
    juce::WeakReference<VmProcessorBase::MidiProperties> learningProperties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiKeyZoneTab)
};
