/*
 * Fills a slider with the processing graph's thread count and a box with the stored threading
 * mode, then waits for the user to change either. A slider change goes straight to the running
 * graph, while a mode change is written to the settings and leaves the graph alone. Both controls
 * are filled without notification, so opening the page changes nothing.
 */
#include "ui/options/AdvancedOptions.h"
#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/SettingsKeys.h"
#include "engine/AudioCore.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    const juce::String defaultThreadMode ("realtime");
}

AdvancedOptions::AdvancedOptions (DataModule& dm)
    : dataModule (dm)
{
    threadSlider = std::make_unique<juce::Slider> ("threadSlider");
    // Has to come before the value is set below, since a slider clips its value to its range. 1
    // stands for no workers, 96 for 95.
    threadSlider->setRange (1.0, 96.0, 1.0);
    threadSlider->setSliderStyle (juce::Slider::IncDecButtons);
    threadSlider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    addDialogChild (*this, *threadSlider);
    threadSlider->addListener (this);
    threadSlider->setBounds (16, 34, 144, 24);

    threadLabel = std::make_unique<juce::Label> ("new label", "Number processing threads");
    setUpDialogLabel (*this, *threadLabel, 15.0f, { 10, 9, 188, 24 });

    modeLabel.setText ("Multithreading mode:\nApplication restart is needed for this setting to take effect", juce::dontSendNotification);
    addDialogChild (*this, modeLabel);
    modeLabel.setBounds (16, 64, 354, 44);

    modeBox.setName ("modeBox");
    addDialogChild (*this, modeBox);

    for (const auto& mode : threadModes)
        modeBox.addItem (mode.itemText, mode.id);

    modeBox.addListener (this);
    modeBox.setBounds (16, 104, 144, 24);

    // One more than the workers: the audio thread processes too.
    threadSlider->setValue (dataModule.getAudioCore().getProcessingGraph().getNumberOfThreads() + 1, juce::dontSendNotification);

    const auto storedMode = appSettings != nullptr ? appSettings->getValue (SettingsKeys::graphThreadMode, defaultThreadMode)
                                                   : defaultThreadMode;

    // A stored text that matches no mode leaves the box without a selection.
    for (const auto& mode : threadModes)
        if (storedMode == mode.storedText)
            modeBox.setSelectedId (mode.id, juce::dontSendNotification);

    setSize (600, 400);
}

AdvancedOptions::~AdvancedOptions()
{
    threadSlider->removeListener (this);
    modeBox.removeListener (this);
}

void AdvancedOptions::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void AdvancedOptions::sliderValueChanged (juce::Slider* slider)
{
    if (slider != threadSlider.get())
        return;

    // Undoes the constructor's plus one: 8 on the slider gives 7 workers.
    dataModule.getAudioCore().getProcessingGraph().setNumberOfThreads ((int) slider->getValue() - 1);
}

void AdvancedOptions::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &modeBox || appSettings == nullptr)
        return;

    // Matches by id, not by place in the list: the second item has id 4 and stores "applesilicon".
    for (const auto& mode : threadModes)
        if (box->getSelectedId() == mode.id)
            appSettings->setValue (SettingsKeys::graphThreadMode, juce::String (mode.storedText));

    appSettings->saveIfNeeded();
}
