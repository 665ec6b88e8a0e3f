#pragma once

#include "ui/options/OptionsDialog.h"

class DataModule;

/**
    "Audio & Midi Options": the hardware settings of the audio engine in one tabbed window, starting
    with the audio device page. Closing it in any way (OK, the close button, Escape) writes the device
    setup to "AudioMidiSettings.xml" once, when the window is deleted. Message thread only.
*/
class AudioMidiOptionsWindow  : public OptionsDialog
{
public:
    explicit AudioMidiOptionsWindow (DataModule&);
    ~AudioMidiOptionsWindow() override;

    static constexpr const char* title = "Audio & Midi Options";

    /** Opens a new window in a dialog that owns it, centred around the component, closed by Escape,
        with the look's own title bar and resizable by its border; returns at once. The dialog's
        window-id is the title. */
    static juce::DialogWindow* launch (DataModule&, juce::Component* centreAround);

private:
    DataModule& dataModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMidiOptionsWindow)
};
