#pragma once

#include "ui/options/AudioChannelSelectionList.h"

/**
    The "Audio Inputs & Outputs" page: a table of the input and one of the output channels, each with
    buttons that switch channels on and off and add, remove or clear virtual channels, and below them
    the default user labels and the channel setup files.

    The page keeps no state: every action goes to the engine at once, and the tables follow its change
    messages. Message thread only.
*/
class AudioChannelOptionsComp  : public juce::Component,
                                 public juce::Button::Listener
{
public:
    explicit AudioChannelOptionsComp (AudioCore&);
    ~AudioChannelOptionsComp() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** What the choosers of "Save setup to file" and "Load setup from file" do with the chosen file. A
        file that is no channel setup changes nothing; the tables are read again all the same. */
    void saveChannelsSettings (const juce::File&);
    void loadChannelsSettings (const juce::File&);

    static constexpr juce::uint32 backgroundColour = 0xff3c3c3c;

    /** "Save Default Labels": writes the engine's input and output user labels, virtual channels'
        included, as "DefaultAudioLabels.xml", which the engine reads back; false when the file cannot
        be written. */
    bool saveDefaultLabels();

private:
    void chooseFile (const juce::String& title, int flags, std::function<void (const juce::File&)> useFile);
    void updateTables();

    AudioCore& audioCore;
    std::unique_ptr<juce::TextButton> btnEnableAllInputs;
    std::unique_ptr<AudioChannelSelectionList> inputPatchList;
    std::unique_ptr<AudioChannelSelectionList> OutputPatchList;
    std::unique_ptr<juce::Label> audioInputsLabel;
    std::unique_ptr<juce::Label> audioOutputsLabel;
    std::unique_ptr<juce::Label> warningLabel;
    std::unique_ptr<juce::TextButton> RestoreDefaultButton;
    std::unique_ptr<juce::TextButton> SaveDefaultButton;
    std::unique_ptr<juce::Label> defaultLabel;
    std::unique_ptr<juce::TextButton> btnEnableSelected;
    std::unique_ptr<juce::TextButton> btnDisableSelected;
    std::unique_ptr<juce::TextButton> btnEnableAllOutputs;
    std::unique_ptr<juce::TextButton> btnEnableSelectedOutputs;
    std::unique_ptr<juce::TextButton> btnDisableSelectedOutputs;
    std::unique_ptr<juce::TextButton> saveChannelsButton;
    std::unique_ptr<juce::TextButton> loadChannelsButton;
    std::unique_ptr<juce::Label> ActiveChannels;
    std::unique_ptr<juce::TextButton> btnAddVirtualOut;
    std::unique_ptr<juce::TextButton> btnRemoveVirtualOut;
    std::unique_ptr<juce::TextButton> btnAddVirtualInput;
    std::unique_ptr<juce::TextButton> btnClearVirtualIn;
    std::unique_ptr<juce::TextButton> btnRemoveVirtualIn;
    std::unique_ptr<juce::TextButton> btnClearVirtualOut;

    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioChannelOptionsComp)
};
