#pragma once

#include "processors/FakePlugin.h"

namespace containertest
{
    /** A fake plug-in of the given type name with a state chunk of its own; it counts how often the
        chunk is loaded. */
    class StatefulPlugin  : public FakePlugin
    {
    public:
        explicit StatefulPlugin (int numParameters, const juce::String& typeName = "Fake")
            : FakePlugin (numParameters)
        {
            description.name = description.descriptiveName = typeName;
        }

        void getStateInformation (juce::MemoryBlock& destData) override    { destData = state; }
        void setStateInformation (const void* data, int size) override     { state = juce::MemoryBlock (data, (size_t) size); ++loads; }

        juce::MemoryBlock state;
        int loads = 0;
    };
}
