/*
 * Lays out the input and output channel tables with their buttons and turns clicks into calls on
 * the engine or on a table. Switching channels goes through the tables, which build the channel
 * mask, while virtual channels and loaded labels go through the audio core directly. The two setup
 * file actions first open a chooser and do their work later, from its callback. Loading labels or
 * a setup ends in updateTables, which has both tables read the engine again.
 */
#include "ui/options/AudioChannelOptionsComp.h"
#include "engine/AppSupportPropertiesFile.h"
#include "engine/AudioCore.h"
#include "engine/DefaultAudioLabelsIDs.h"
#include "ui/options/OptionsPageParts.h"
#include "ui/shell/DialogHelpers.h"

using namespace OptionsPageParts;

namespace
{
    // Shared by the save and the load chooser. It filters by file name and says nothing about the
    // content.
    const juce::String channelFilePattern ("*.xml");
}

AudioChannelOptionsComp::AudioChannelOptionsComp (AudioCore& core)
    : audioCore (core)
{
    setName ("AudioChannelOptionsComp");
    auto& l = *this;

    btnEnableAllInputs = makeButton (*this, l, "btnEnableAllInputs", "Enable All", "Enable all available inputs");

    // One class serves both directions: the value passed here decides which channels, labels and
    // hardware node the table works on.
    inputPatchList = std::make_unique<AudioChannelSelectionList> (audioCore, AudioChannelSelectionList::inputs);
    inputPatchList->setName ("inputPatchList");
    addDialogChild (*this, *inputPatchList);

    OutputPatchList = std::make_unique<AudioChannelSelectionList> (audioCore, AudioChannelSelectionList::outputs);
    OutputPatchList->setName ("OutputPatchList");
    addDialogChild (*this, *OutputPatchList);

    audioInputsLabel = makeLabel (*this, "audioInputsLabel", "Audio Inputs");
    audioOutputsLabel = makeLabel (*this, "audioOutputsLabel", "Audio Outputs");
    warningLabel = makeLabel (*this, "warningLabel", "Warning!\nEnabling or disabling inputs/outputs might change/shuffle the current audio routing in the project", 12.0f);
    warningLabel->setColour (juce::Label::textColourId, juce::Colour (0xffffb9cf));
    RestoreDefaultButton = makeButton (*this, l, "RestoreDefaultButton", "Load Default Labels", "Loads the user labels previously saved using the Use As Default button");
    SaveDefaultButton = makeButton (*this, l, "SaveDefaultButton", "Save Default Labels", "Sets the current user labels as the default channel names for new projects");
    defaultLabel = makeLabel (*this, "defaultLabel", "User Labels:");
    btnEnableSelected = makeButton (*this, l, "btnEnableSelected", "Enable Selected", "Enable all selected inputs");
    btnDisableSelected = makeButton (*this, l, "btnDisableSelected", "Disable Selected", "Disable all selected inputs");
    btnEnableAllOutputs = makeButton (*this, l, "btnEnableAllOutputs", "Enable All", "Enable all available outputs");
    btnEnableSelectedOutputs = makeButton (*this, l, "btnEnableSelectedOutputs", "Enable Selected", "Enable all selected outputs");
    btnDisableSelectedOutputs = makeButton (*this, l, "btnDisableSelectedOutputs", "Disable Selected", "Disable all selected outputs");
    saveChannelsButton = makeButton (*this, l, "saveChannelsButton", "Save setup to file", "Save the audio channel setup to a file");
    loadChannelsButton = makeButton (*this, l, "loadChannelsButton", "Load setup from file", "Load the channels setup from a file");
    ActiveChannels = makeLabel (*this, "ActiveChannels", "Active Channels:");
    btnAddVirtualOut = makeButton (*this, l, "btnAddVirtualOut", "Add Virtual", "Add virtual output. Virtual outputs can be used if you later plan to connect to an audio device with more I/O");
    btnRemoveVirtualOut = makeButton (*this, l, "btnRemoveVirtualOut", "Remove Virtual", "Remove last virtual output\n");
    btnAddVirtualInput = makeButton (*this, l, "btnAddVirtualInput", "Add Virtual", "Add virtual input. Virtual inputs can be used if you later plan to connect to an audio device with more I/O");
    btnClearVirtualIn = makeButton (*this, l, "btnClearVirtualIn", "Clear Virtual", "Remove all virtual inputs");
    btnRemoveVirtualIn = makeButton (*this, l, "btnRemoveVirtualIn", "Remove Virtual", "Remove last virtual input\n");
    btnClearVirtualOut = makeButton (*this, l, "btnClearVirtualOut", "Clear Virtual", "Remove all virtual outputs");

    // Has to stay last: setSize calls resized at once, which uses the children made above and
    // would follow a null pointer for one not yet created.
    setSize (600, 400);
}

// The tables take themselves off the listener lists of the audio core and its hardware nodes while
// they are destroyed here, so the core and its router must outlive the page.
AudioChannelOptionsComp::~AudioChannelOptionsComp() = default;

void AudioChannelOptionsComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

// Only the warning and the two tables follow the page's width; the rest has fixed places. At a
// width of 600 the tables are 580 wide, with 8 free on the left and 12 on the right. The last row
// ends at y 618, below the constructor's height of 400, so it shows only once the page has been
// made taller.
void AudioChannelOptionsComp::resized()
{
    const auto w = getWidth();

    warningLabel->setBounds (4, 6, juce::roundToInt (w * 0.9792), 42);
    audioInputsLabel->setBounds (4, 45, 150, 24);
    inputPatchList->setBounds (8, 69, w - 20, 195);
    btnEnableAllInputs->setBounds (8, 272, 110, 24);
    btnEnableSelected->setBounds (123, 272, 110, 24);
    btnDisableSelected->setBounds (238, 272, 115, 24);
    btnAddVirtualInput->setBounds (360, 272, 92, 24);
    btnRemoveVirtualIn->setBounds (456, 272, 112, 24);
    btnClearVirtualIn->setBounds (572, 272, 92, 24);

    audioOutputsLabel->setBounds (4, 305, 150, 24);
    OutputPatchList->setBounds (8, 329, w - 20, 193);
    btnEnableAllOutputs->setBounds (7, 529, 110, 24);
    btnEnableSelectedOutputs->setBounds (122, 529, 110, 24);
    btnDisableSelectedOutputs->setBounds (237, 529, 115, 24);
    btnAddVirtualOut->setBounds (360, 529, 92, 24);
    btnRemoveVirtualOut->setBounds (456, 529, 112, 24);
    btnClearVirtualOut->setBounds (572, 529, 92, 24);

    defaultLabel->setBounds (0, 570, 150, 24);
    ActiveChannels->setBounds (275, 570, 150, 24);
    SaveDefaultButton->setBounds (8, 594, 130, 24);
    RestoreDefaultButton->setBounds (142, 594, 120, 24);
    saveChannelsButton->setBounds (279, 594, 120, 24);
    loadChannelsButton->setBounds (403, 594, 120, 24);
}

// The "Selected" buttons may leave the setup as it is: the model applies a mask only if at least
// two bits stay set. With channels 0 and 1 as the active ones, disabling row 1 would leave one
// bit, so nothing is applied.
void AudioChannelOptionsComp::buttonClicked (juce::Button* button)
{
    if (button == btnEnableAllInputs.get())
    {
        // With 8 device inputs and 2 virtual ones this sets mask bits 0 to 9. Without a current
        // device the table is just repainted.
        inputPatchList->enableAllChannels();
    }
    else if (button == RestoreDefaultButton.get())
    {
        audioCore.loadDefaultUserLabels();
        updateTables();
    }
    else if (button == SaveDefaultButton.get())
    {
        // A write that failed is shown: silence would read as a default that is now stored.
        if (! saveDefaultLabels())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Save Default Labels",
                                                    "The default labels could not be written to \"DefaultAudioLabels.xml\".");
    }
    else if (button == btnEnableSelected.get())            inputPatchList->getChannelModel().setSelectedChannelsActive (true);
    else if (button == btnDisableSelected.get())           inputPatchList->getChannelModel().setSelectedChannelsActive (false);
    else if (button == btnEnableAllOutputs.get())          OutputPatchList->enableAllChannels();
    else if (button == btnEnableSelectedOutputs.get())     OutputPatchList->getChannelModel().setSelectedChannelsActive (true);
    else if (button == btnDisableSelectedOutputs.get())    OutputPatchList->getChannelModel().setSelectedChannelsActive (false);
    else if (button == saveChannelsButton.get())
    {
        // Returns before the user has picked a file; the lambda does the saving when the chooser
        // reports back.
        chooseFile ("Save Audio Channels Settings",
                    juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                      | juce::FileBrowserComponent::warnAboutOverwriting,
                    [this] (const juce::File& file) { saveChannelsSettings (file); });
    }
    else if (button == loadChannelsButton.get())
    {
        chooseFile ("Load Audio Channels Settings",
                    juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                    [this] (const juce::File& file) { loadChannelsSettings (file); });
    }
    else if (button == btnAddVirtualOut.get())     audioCore.addVirtualOutput();
    else if (button == btnRemoveVirtualOut.get())  audioCore.removeVirtualOutput();
    else if (button == btnAddVirtualInput.get())   audioCore.addVirtualInput();
    else if (button == btnClearVirtualIn.get())    audioCore.clearVirtualInputs();
    else if (button == btnRemoveVirtualIn.get())   audioCore.removeVirtualInput();
    else if (button == btnClearVirtualOut.get())   audioCore.clearVirtualOutputs();
}

// Opens a chooser in the home directory and hands the picked file to useFile. The chooser is a
// member because it must live on after this method returns. The callers' lambdas capture the page,
// which owns the chooser and so lives at least as long. A second call replaces the chooser of the
// first.
void AudioChannelOptionsComp::chooseFile (const juce::String& title, int flags, std::function<void (const juce::File&)> useFile)
{
    // Asynchronous: a chooser that waited here would run a nested message loop.
    chooser = std::make_unique<juce::FileChooser> (title, juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                   channelFilePattern);
    // useFile is moved into the callback, as the parameter itself is gone by the time the user
    // decides.
    chooser->launchAsync (flags, [useFile = std::move (useFile)] (const juce::FileChooser& fc)
    {
        // A cancelled chooser gives an empty file, and then useFile is not called.
        if (const auto file = fc.getResult(); file != juce::File())
            useFile (file);
    });
}

// Builds one XML element with a list for the inputs and one for the outputs, and stores it as a
// single value of the properties file. The labels carry no channel number: their order in the list
// is what ties them to channels.
bool AudioChannelOptionsComp::saveDefaultLabels()
{
    using namespace DefaultAudioLabelsIDs;
    juce::XmlElement stored (audioUserLabelsTag);

    for (const auto* labels : { &audioCore.inputLabels, &audioCore.outputLabels })
    {
        // Comparing addresses tells which of the two lists the loop is at, and so which tag it
        // gets.
        auto* list = stored.createNewChildElement (labels == &audioCore.inputLabels ? inputLabelsTag : outputLabelsTag);

        // Empty labels get an element too, which keeps the later ones in place: "Kick", "",
        // "Snare" gives three elements, with "Snare" still at index 2.
        for (const auto& label : *labels)
            list->createNewChildElement (labelTag)->addTextElement (label);
    }

    auto file = openAppSupportPropertiesFile (fileName);
    // The properties file keeps the XML as text, so the local element may go when the method ends.
    file->setValue (userLabelsKey, &stored);
    // Also true when the labels equal those already stored, since nothing needs writing then. The
    // button handler shows its warning on false.
    return file->saveIfNeeded();
}

// Kept apart from the chooser, so a setup can be saved to a known file without a dialog.
void AudioChannelOptionsComp::saveChannelsSettings (const juce::File& file)
{
    audioCore.saveAudioChannelsSettings (file);
}

void AudioChannelOptionsComp::loadChannelsSettings (const juce::File& file)
{
    // The load comes first, so that the tables read the labels and channels as it left them.
    audioCore.loadAudioChannelsSettings (file);
    updateTables();
}

void AudioChannelOptionsComp::updateTables()
{
    for (auto* list : { inputPatchList.get(), OutputPatchList.get() })
    {
        // Refreshes the row count and the label components that hold the user labels. The ticks
        // and device names are painted, not components, so they need the repaint as well when the
        // number of rows stays the same.
        list->updateContent();
        list->repaint();
    }
}
