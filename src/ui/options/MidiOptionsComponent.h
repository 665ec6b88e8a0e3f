#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiDeviceTableModel;
class MidiHandler;

/**
    The "MIDI Devices" page: a table of the MIDI input devices and one of the output devices, whose
    models show the MIDI handler's own device lists (they paint the cells and apply clicks and edits),
    with buttons that add and remove devices, restore the default device setup and store the present
    one as the default.

    Every change goes to the engine at once. The device lists outlive the page. Message thread only.
*/
class MidiOptionsComponent  : public juce::Component,
                              public juce::Button::Listener
{
public:
    explicit MidiOptionsComponent (MidiHandler&);
    ~MidiOptionsComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    static constexpr juce::uint32 backgroundColour = 0xff4a4a4a;

private:
    /** "Load Default" after the user's answer: 1 is OK. */
    void loadDefaultAnswered (int result);
    void updateTables();

    MidiHandler& midiHandler;
    std::unique_ptr<juce::Label> midiInputPatchLabel;
    std::unique_ptr<juce::Label> midiOutputPatchLabel;
    std::unique_ptr<juce::TableListBox> inputPatchList;
    std::unique_ptr<juce::ImageButton> buttonAddInputDevice;
    std::unique_ptr<juce::ImageButton> buttonRemoveInputDevice;
    std::unique_ptr<juce::TableListBox> outputPatchList;
    std::unique_ptr<juce::ImageButton> buttonAddOutputDevice;
    std::unique_ptr<juce::ImageButton> buttonRemoveOutputDevice;
    std::unique_ptr<juce::TextButton> RestoreDefaultButton;
    std::unique_ptr<juce::TextButton> SaveDefaultButton;

    // After the tables, so that they go before them.
    std::unique_ptr<MidiDeviceTableModel> inputTableModel, outputTableModel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOptionsComponent)
};
