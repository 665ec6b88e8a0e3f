#include "ui/shell/AudioStatusBar.h"

#include "app/ApiController.h"
#include "app/AppGlobals.h"
#include "engine/AudioCore.h"

#include <cstdio>

//==============================================================================
AudioStatusBar::WarningLight::WarningLight (const juce::String& lampText)
    : text (lampText)
{
    setInterceptsMouseClicks (false, false);
}

int AudioStatusBar::WarningLight::levelForCount (int count) noexcept
{
    if (count > 60)  return 3;
    if (count > 30)  return 2;
    if (count > 10)  return 1;
    return 0;
}

juce::Colour AudioStatusBar::WarningLight::colourForLevel (int lampLevel) noexcept
{
    switch (lampLevel)
    {
        case 1:   return juce::Colour (0xffebde34);
        case 2:   return juce::Colour (0xfffca525);
        case 3:   return juce::Colour (0xffff097a);
        default:  return juce::Colour (0xff99eb3f).withSaturation (0.5f);
    }
}

void AudioStatusBar::WarningLight::setLevel (int newLevel)
{
    level = newLevel;
    repaint();
}

void AudioStatusBar::WarningLight::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.darker (0.4f));
    g.setFont (10.0f);
    g.drawText (text, juce::Rectangle<int> (0, 0, getWidth(), 10), juce::Justification::centred, true);

    g.setColour (colourForLevel (level));
    g.fillRect (0, 10, getWidth(), getHeight() - 10);
}

//==============================================================================
AudioStatusBar::BufferSettingsComp::BufferSettingsComp (AudioCore& core)
    : audioCore (core)
{
    for (auto* box : { &sampleRateBox, &bufferSizeBox })
    {
        addAndMakeVisible (*box);
        box->addListener (this);
    }

    addAndMakeVisible (sampleRateLabel);
    addAndMakeVisible (bufferSizeLabel);
    sampleRateLabel.setText ("Sample Rate", juce::dontSendNotification);
    bufferSizeLabel.setText ("Buffer Size", juce::dontSendNotification);

    if (auto* device = audioCore.getCurrentAudioDevice())
    {
        sampleRates = device->getAvailableSampleRates();
        bufferSizes = device->getAvailableBufferSizes();
        currentSampleRate = device->getCurrentSampleRate();
        currentBufferSize = device->getCurrentBufferSizeSamples();
    }

    for (int i = 0; i < sampleRates.size(); ++i)
    {
        sampleRateBox.addItem (juce::String (juce::roundToInt (sampleRates[i])), i + 1);

        if (sampleRates[i] == currentSampleRate)
            sampleRateBox.setSelectedId (i + 1, juce::dontSendNotification);
    }

    for (int i = 0; i < bufferSizes.size(); ++i)
    {
        bufferSizeBox.addItem (juce::String (bufferSizes[i]), i + 1);

        if (bufferSizes[i] == currentBufferSize)
            bufferSizeBox.setSelectedId (i + 1, juce::dontSendNotification);
    }

    setSize (200, 134);
}

AudioStatusBar::BufferSettingsComp::~BufferSettingsComp()
{
    sampleRateBox.removeListener (this);
    bufferSizeBox.removeListener (this);
}

void AudioStatusBar::BufferSettingsComp::resized()
{
    using Item = juce::FlexItem;

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (Item (sampleRateLabel).withFlex (0.25f).withMaxHeight (14.0f).withMargin (4.0f));
    column.items.add (Item (sampleRateBox).withFlex (0.25f).withMaxHeight (24.0f).withMargin ({ 4.0f, 4.0f, 5.0f, 4.0f }));
    column.items.add (Item (bufferSizeLabel).withFlex (0.25f).withMaxHeight (14.0f).withMargin (4.0f));
    column.items.add (Item (bufferSizeBox).withFlex (0.25f).withMaxHeight (24.0f).withMargin (4.0f));
    column.performLayout (getLocalBounds());
}

void AudioStatusBar::BufferSettingsComp::comboBoxChanged (juce::ComboBox* box)
{
    const auto index = box->getSelectedItemIndex();

    // A selection outside the list would hand the device a size or rate of 0.
    if (box == &bufferSizeBox && juce::isPositiveAndBelow (index, bufferSizes.size()))
        audioCore.setBufferSize (bufferSizes[index]);
    else if (box == &sampleRateBox && juce::isPositiveAndBelow (index, sampleRates.size()) && apiController != nullptr)
        apiController->setSampleRate (sampleRates[index]);
}

//==============================================================================
AudioStatusBar::AudioStatusBar (AudioCore& core)
    : processingSection ("Processing Time", "Shows the time Velmora uses to process audio in relation to the selected buffer size"),
      bufferSection ("Buffer", "Selected buffer size and sample rate"),
      dropoutsSection ("Dropouts", "If not green, dropouts are detected. Internal means Velmora was late, Device means Audio Device is late"),
      audioCore (core)
{
    audioCore.addChangeListener (this);

    for (auto* section : { &processingSection, &bufferSection, &dropoutsSection })
        section->addListener (this);

    addAndMakeVisible (processingSection);
    addAndMakeVisible (bufferSection);
    addAndMakeVisible (dropoutsSection);
    addAndMakeVisible (loadBar);
    addAndMakeVisible (processingLabel);
    addAndMakeVisible (bufferLabel);
    addAndMakeVisible (latencyLabel);
    addAndMakeVisible (deviceLamp);
    addAndMakeVisible (internalLamp);

    // Clicks on what lies over a section belong to the section.
    for (auto* c : std::initializer_list<juce::Component*> { &bufferLabel, &latencyLabel, &processingLabel, &loadBar })
        c->setInterceptsMouseClicks (false, false);

    // Test ids, for the end-to-end tests to read them.
    processingLabel.getProperties().set ("test-id", "processing-time-label");
    processingSection.getProperties().set ("test-id", "processing-section");
    bufferSection.getProperties().set ("test-id", "buffer-section");
    dropoutsSection.getProperties().set ("test-id", "dropouts-section");
    deviceLamp.getProperties().set ("test-id", "device-dropouts-lamp");
    internalLamp.getProperties().set ("test-id", "internal-dropouts-lamp");
    bufferLabel.getProperties().set ("test-id", "buffer-label");
    latencyLabel.getProperties().set ("test-id", "latency-label");

    bufferLabel.setFont (12.0f);
    latencyLabel.setFont (13.0f);
    processingLabel.setFont (14.0f);

    for (auto* label : { &bufferLabel, &latencyLabel, &processingLabel })
        label->setJustificationType (juce::Justification::centred);

    loadBar.setPercentageDisplay (false);
    loadBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xff29aae1));

    startTimer (pollIntervalMs);
}

AudioStatusBar::~AudioStatusBar()
{
    audioCore.removeChangeListener (this);

    for (auto* section : { &processingSection, &bufferSection, &dropoutsSection })
        section->removeListener (this);
}

juce::String AudioStatusBar::formatBuffer (int bufferSize, double sampleRate)
{
    char kiloHertz[32];
    std::snprintf (kiloHertz, sizeof (kiloHertz), "%g", sampleRate / 1000.0);
    return juce::String (bufferSize) + "@" + juce::String (kiloHertz) + "K";
}

juce::String AudioStatusBar::formatLatency (int bufferSize, double sampleRate)
{
    return juce::String ((double) bufferSize / (sampleRate / 1000.0), 1) + " ms";
}

void AudioStatusBar::resized()
{
    juce::FlexBox row;
    row.items.add (juce::FlexItem (processingSection).withFlex (0.4f));
    row.items.add (juce::FlexItem (bufferSection).withFlex (0.4f));
    row.items.add (juce::FlexItem (dropoutsSection).withFlex (0.25f));
    row.performLayout (getLocalBounds());

    const auto body = AppBarSection::getBodyArea (processingSection.getWidth(), processingSection.getHeight())
                          + processingSection.getPosition();
    loadBar.setBounds (body);
    processingLabel.setBounds (body);

    const auto belowTitle = [] (const juce::Component& section)
    {
        return section.getBounds().withTrimmedTop (AppBarSection::titleHeight)
                                  .withHeight (juce::jmax (0, section.getHeight() - AppBarSection::titleHeight));
    };

    juce::FlexBox labels;
    labels.items.add (juce::FlexItem (bufferLabel).withFlex (0.5f));
    labels.items.add (juce::FlexItem (latencyLabel).withFlex (0.5f));
    labels.performLayout (belowTitle (bufferSection));

    juce::FlexBox lamps;
    lamps.items.add (juce::FlexItem (internalLamp).withFlex (0.5f).withMargin (2.0f));
    lamps.items.add (juce::FlexItem (deviceLamp).withFlex (0.5f).withMargin (2.0f));
    lamps.performLayout (belowTitle (dropoutsSection));
}

void AudioStatusBar::timerCallback()
{
    const auto& tracker = audioCore.getProcessingTimeTracker();

    // A new peak shows at once; below it the bar decays towards the current load.
    if (tracker.peakLoad <= tracker.load)
        displayedLoad = tracker.peakLoad;
    else if (displayedLoad > tracker.load)
        displayedLoad *= 0.91;
    else
        displayedLoad = tracker.load;

    const auto bufferMs = (double) tracker.blockSize / tracker.sampleRate * 1000.0;
    processingLabel.setText (juce::String (tracker.load * bufferMs, 2) + " ms", juce::dontSendNotification);

    if (tracker.dropouts != lastDeviceCount)
    {
        lastDeviceCount = tracker.dropouts;
        deviceLamp.setLevel (WarningLight::levelForCount (lastDeviceCount));
    }

    if (tracker.measuredOverruns != lastInternalCount)
    {
        lastInternalCount = tracker.measuredOverruns;
        internalLamp.setLevel (WarningLight::levelForCount (lastInternalCount));
    }
}

void AudioStatusBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showDevice();
}

void AudioStatusBar::showDevice()
{
    auto* device = audioCore.getCurrentAudioDevice();

    if (device == nullptr)
    {
        bufferLabel.setText ("No Audio", juce::dontSendNotification);
        latencyLabel.setText ("Device!", juce::dontSendNotification);
        processingLabel.setText ("No Audio Device", juce::dontSendNotification);
        stopTimer();
        return;
    }

    const auto size = device->getCurrentBufferSizeSamples();
    const auto rate = device->getCurrentSampleRate();
    bufferLabel.setText (formatBuffer (size, rate), juce::dontSendNotification);
    latencyLabel.setText (formatLatency (size, rate), juce::dontSendNotification);
    startTimer (pollIntervalMs);
}

void AudioStatusBar::appBarSectionClicked (AppBarSection* section, const juce::MouseEvent&)
{
    auto& tracker = audioCore.getProcessingTimeTracker();

    if (section == &dropoutsSection)
    {
        tracker.resetStatistics();
        lastDeviceCount = lastInternalCount = 0;
        deviceLamp.setLevel (0);
        internalLamp.setLevel (0);
        timerCallback();
    }
    else if (section == &processingSection)
    {
        tracker.peakLoad = 0.0;
        tracker.load = 0.0;
    }
    else if (section == &bufferSection)
    {
        juce::CallOutBox::launchAsynchronously (std::make_unique<BufferSettingsComp> (audioCore),
                                                getScreenBounds(), nullptr);
    }
}
