#pragma once

#include "ui/shell/AppBarSection.h"

class AudioCore;

/**
    The app bar's view of the audio engine: the processing load ("Processing Time"), the device's buffer
    size, sample rate and buffer duration ("Buffer"), and two dropout lamps ("Dropouts"), the program's
    own ("Int.") and the device's ("Dev."). It polls the engine's processing-time tracker every 2000 ms
    and follows the engine's device changes. A click resets the load, opens the buffer settings or
    re-bases the dropout counting. Message thread only.
*/
class AudioStatusBar  : public juce::Component,
                        public juce::Timer,
                        public juce::ChangeListener,
                        public AppBarSection::Listener
{
public:
    explicit AudioStatusBar (AudioCore&);
    ~AudioStatusBar() override;

    /** A lamp with a small text over a coloured field; the colour says how many dropouts were counted. */
    class WarningLight  : public juce::Component
    {
    public:
        explicit WarningLight (const juce::String& text);

        /** 0 for a count of 10 or less, 1 above 10, 2 above 30, 3 above 60. */
        static int levelForCount (int count) noexcept;
        static juce::Colour colourForLevel (int level) noexcept;

        void setLevel (int newLevel);
        int getLevel() const noexcept                       { return level; }
        const juce::String& getText() const noexcept        { return text; }

        void paint (juce::Graphics&) override;

    private:
        int level = 0;
        juce::String text;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarningLight)
    };

    /** The sample rate and buffer size of the open device, to choose from; shown in a call-out box. */
    class BufferSettingsComp  : public juce::Component,
                                public juce::ComboBox::Listener
    {
    public:
        explicit BufferSettingsComp (AudioCore&);
        ~BufferSettingsComp() override;

        juce::ComboBox& getSampleRateBox() noexcept         { return sampleRateBox; }
        juce::ComboBox& getBufferSizeBox() noexcept         { return bufferSizeBox; }

        void resized() override;
        void comboBoxChanged (juce::ComboBox*) override;

    private:
        AudioCore& audioCore;
        juce::Array<double> sampleRates;
        juce::Array<int> bufferSizes;
        double currentSampleRate = 48000.0;
        int currentBufferSize = 512;
        juce::ComboBox bufferSizeBox, sampleRateBox;
        juce::Label bufferSizeLabel, sampleRateLabel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BufferSettingsComp)
    };

    /** "256@48K": the buffer size, then the sample rate in kHz in the shortest notation. */
    static juce::String formatBuffer (int bufferSize, double sampleRate);

    /** "5.3 ms": the buffer's duration with one decimal. */
    static juce::String formatLatency (int bufferSize, double sampleRate);

    AppBarSection& getProcessingSection() noexcept          { return processingSection; }
    AppBarSection& getBufferSection() noexcept              { return bufferSection; }
    AppBarSection& getDropoutsSection() noexcept            { return dropoutsSection; }
    const WarningLight& getDeviceLamp() const noexcept      { return deviceLamp; }
    const WarningLight& getInternalLamp() const noexcept    { return internalLamp; }
    const juce::Label& getProcessingLabel() const noexcept  { return processingLabel; }
    const juce::Label& getBufferLabel() const noexcept      { return bufferLabel; }
    const juce::Label& getLatencyLabel() const noexcept     { return latencyLabel; }
    double getDisplayedLoad() const noexcept                { return displayedLoad; }
    juce::ProgressBar& getLoadBar() noexcept                { return loadBar; }

    void resized() override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void appBarSectionClicked (AppBarSection*, const juce::MouseEvent&) override;

    static constexpr int pollIntervalMs = 2000;

private:
    void showDevice();

    AppBarSection processingSection, bufferSection, dropoutsSection;
    double displayedLoad = 0.0;
    WarningLight deviceLamp { "Dev." }, internalLamp { "Int." };
    juce::ProgressBar loadBar { displayedLoad };    // polls the displayed load while shown
    juce::Label processingLabel, bufferLabel, latencyLabel;
    int lastDeviceCount = 0, lastInternalCount = 0;
    AudioCore& audioCore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioStatusBar)
};
