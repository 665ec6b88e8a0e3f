#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace velmora::test
{
    /** A device that only exists in tests, with the input count, sample rates and buffer sizes given at
        its creation; it runs at 256 samples and plays nothing. Until it is opened its current rate is the first one it offers. */
    class CountedDevice  : public juce::AudioIODevice
    {
    public:
        CountedDevice (int inputs, juce::Array<double> rates, juce::Array<int> sizes = { 256 },
                       const juce::String& typeName = "Counted")
            : AudioIODevice ("counted", typeName), numInputs (inputs), sampleRates (std::move (rates)),
              bufferSizes (std::move (sizes)), currentRate (sampleRates.getFirst())
        {
        }

        juce::StringArray getOutputChannelNames() override          { return { "out 1", "out 2" }; }
        juce::StringArray getInputChannelNames() override
        {
            juce::StringArray names;

            for (int i = 0; i < numInputs; ++i)
                names.add ("in " + juce::String (i + 1));

            return names;
        }

        juce::Array<double> getAvailableSampleRates() override      { return sampleRates; }
        juce::Array<int> getAvailableBufferSizes() override         { return bufferSizes; }
        int getDefaultBufferSize() override                         { return 256; }

        juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate, int bufferSize) override
        {
            requestedInputs = ins;
            requestedOutputs = outs;
            currentBufferSize = bufferSize;
            activeInputs = ins;
            activeInputs.setRange (numInputs, juce::jmax (0, ins.getHighestBit() + 1 - numInputs), false);
            activeOutputs = outs;
            activeOutputs.setRange (2, juce::jmax (0, outs.getHighestBit() - 1), false);
            currentRate = rate;
            opened = true;
            return {};
        }

        void close() override                                       { opened = false; }
        bool isOpen() override                                      { return opened; }
        void start (juce::AudioIODeviceCallback*) override          {}
        void stop() override                                        {}
        bool isPlaying() override                                   { return false; }
        juce::String getLastError() override                        { return {}; }
        int getCurrentBufferSizeSamples() override                  { return serverLost ? 0 : currentBufferSize; }
        double getCurrentSampleRate() override                      { return serverLost ? 0.0 : currentRate; }
        int getCurrentBitDepth() override                           { return 32; }
        juce::BigInteger getActiveOutputChannels() const override   { return activeOutputs; }
        juce::BigInteger getActiveInputChannels() const override    { return activeInputs; }
        int getOutputLatencyInSamples() override                    { return 0; }
        int getInputLatencyInSamples() override                     { return 0; }

        /** Reads as a JACK device does once its server has gone, before it marks itself closed: still
            open, with no rate and no buffer size. */
        bool serverLost = false;

        /** The channel masks of the last open, as asked for; the device opens only the channels it has. */
        juce::BigInteger requestedInputs, requestedOutputs;

    private:
        const int numInputs;
        const juce::Array<double> sampleRates;
        const juce::Array<int> bufferSizes;
        double currentRate;
        int currentBufferSize = 256;
        juce::BigInteger activeInputs, activeOutputs;
        bool opened = false;
    };

    /** The type "Counted" (or another name, such as the one code treats as JACK's) with its one device
        "counted", created with the input count and rates set at that moment. */
    class CountedDeviceType  : public juce::AudioIODeviceType
    {
    public:
        explicit CountedDeviceType (const juce::String& typeName = "Counted") : AudioIODeviceType (typeName) {}

        void scanForDevices() override                                  {}
        juce::StringArray getDeviceNames (bool) const override          { return { "counted" }; }
        int getDefaultDeviceIndex (bool) const override                 { return 0; }
        int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return 0; }
        bool hasSeparateInputsAndOutputs() const override               { return false; }

        juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
        {
            return new CountedDevice (numInputs, sampleRates, bufferSizes, getTypeName());
        }

        int numInputs = 2;
        juce::Array<double> sampleRates { 48000.0 };
        /** What the device offers; it always runs at 256. */
        juce::Array<int> bufferSizes { 256 };
    };
}
