/*
 * Gives the container tests a plug-in with no file behind it. The constructor or one of the two
 * factories sets the initial buses and the number of parameters, while description and onDelete
 * stay public for a test to change later. The name and the reported description are read from that
 * field on each call, so a change shows at the next one.
 */
#pragma once

#include "engine/ProcessorWithoutExtras.h"
#include "processors/InternalPlugin.h"

#include <functional>

namespace containertest
{
    /**
        A hosted instance whose parts a test sets: description, parameters, buses and latency. It
        passes audio unchanged and reports when it is deleted.
    */
    class FakePlugin  : public ProcessorWithoutExtras<InternalPlugin>
    {
    public:
        explicit FakePlugin (int numParameters = 0,
                             const BusesProperties& buses = BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                                                             .withOutput ("Out", juce::AudioChannelSet::stereo()))
            : ProcessorWithoutExtras (buses)
        {
            description.name = description.descriptiveName = "Fake";
            description.pluginFormatName = "VST3";
            description.manufacturerName = "Maker";
            description.fileOrIdentifier = "/plugins/Fake.vst3";

            /* Ids run from p0, so numParameters 3 gives p0, p1 and p2; with 0 the loop adds none. */
            for (int i = 0; i < numParameters; ++i)
                addHostedParameter (std::make_unique<Parameter> (i));
        }

        /** Two input buses (stereo, stereo) and two output buses (stereo, quadraphonic). */
        static std::unique_ptr<FakePlugin> withSideAndAuxBuses()
        {
            /* Adds up to 4 input and 6 output channels, so the input and output totals differ. */
            return std::make_unique<FakePlugin> (0, BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                                                     .withInput ("Side", juce::AudioChannelSet::stereo())
                                                                     .withOutput ("Out", juce::AudioChannelSet::stereo())
                                                                     .withOutput ("Aux", juce::AudioChannelSet::quadraphonic()));
        }

        /** One stereo input bus and that many stereo output buses, as an instrument with many outputs. */
        static std::unique_ptr<FakePlugin> withStereoOutputs (int numOutputs)
        {
            auto buses = BusesProperties().withInput ("In", juce::AudioChannelSet::stereo());

            /* withOutput returns a new set of buses, hence the assignment. Names count from 1:
               numOutputs 3 gives Out 1 to Out 3, 6 channels in all, and 0 leaves the instance
               without an output bus. */
            for (int i = 0; i < numOutputs; ++i)
                buses = buses.withOutput ("Out " + juce::String (i + 1), juce::AudioChannelSet::stereo());

            return std::make_unique<FakePlugin> (0, buses);
        }

        ~FakePlugin() override
        {
            /* The members still exist at this point, but the callback must not use anything that
               has gone before the instance. */
            if (onDelete != nullptr)
                onDelete();
        }

        const juce::String getName() const override                 { return description.name; }
        void prepareToPlay (double, int) override                   {}
        /* Output channels without a matching input keep what the caller put in the buffer. */
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        bool acceptsMidi() const override                           { return false; }
        bool producesMidi() const override                          { return false; }
        bool canAddBus (bool) const override                        { return true; }
        void fillInPluginDescription (juce::PluginDescription& d) const override { d = description; }

        juce::PluginDescription description;
        std::function<void()> onDelete;

    private:
        /** A plain value from 0 to 1, 0.5 by default, with a long name. */
        struct Parameter  : public HostedParameter
        {
            /* The number comes after 36 characters shared by all the names, so names cut to 36 or
               fewer are equal and only the id tells the parameters apart. */
            explicit Parameter (int i) : id ("p" + juce::String (i)), name ("A parameter with a long name number " + juce::String (i)) {}

            float getValue() const override                                 { return value; }
            /* Stored as given, without limiting it to the range. */
            void setValue (float newValue) override                         { value = newValue; }
            float getDefaultValue() const override                          { return 0.5f; }
            juce::String getName (int maximumLength) const override         { return name.substring (0, maximumLength); }
            juce::String getLabel() const override                          { return {}; }
            /* Text that does not start with a number gives 0. */
            float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }
            juce::String getParameterID() const override                    { return id; }

            const juce::String id, name;
            float value = 0.5f;
        };

    protected:
        /* Any layout passes, so a test can change the buses without this class refusing. */
        bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
    };
}
