#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processors/MidiProperties.h"
#include "ui/look/IconButton.h"

/**
    The common frame of the MIDI filter, key zone and modifier sections: a power button and a title in
    the top row, a separator under it, and a height that folds to the title row while the section's
    part of the MIDI properties is off.

    The sections write into the properties their public reference names but never observe them: the
    owner sets the reference, listens to the properties' change message and calls update(), and lays the
    sections out again afterwards, since update() changes their heights. The reference is weak: the
    properties of a cue go with the cue, which another window or the list's own Delete may remove before
    the section is told. Message thread only.
*/
class MidiPropertiesSection  : public juce::Component,
                               public juce::Button::Listener
{
public:
    static constexpr int foldedHeight = 30;
    static constexpr int openHeight = 80;

    MidiPropertiesSection (const juce::String& powerButtonName, const juce::String& powerTooltip,
                           const juce::String& titleName, const juce::String& title, const juce::String& titleTooltip);

    /** The properties shown; null for none or once they are gone. */
    juce::WeakReference<VmProcessorBase::MidiProperties> midiProperties;

    /** Shows the properties the pointer names (or the empty state). */
    virtual void update() = 0;

    void paint (juce::Graphics&) override;

    IconButton powerButton;
    juce::Label titleLabel;

protected:
    /** The height and power button of update(): folded without properties or while switched off. */
    void showSwitch (const std::atomic<bool>* sectionSwitch);

    /** Flips a switch with an atomic exchange. */
    static void flip (std::atomic<bool>& sectionSwitch) noexcept;

    /** Adds a child visible, with its name as its test-id; buttons report to this section. */
    void addChild (juce::Component& child);

    /** A left-aligned, vertically centred, non-editable label of that font height and text colour. */
    void addLabel (juce::Label& label, const juce::String& text, float fontHeight, juce::Colour textColour);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPropertiesSection)
};
