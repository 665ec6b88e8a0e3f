#pragma once

#include <juce_core/juce_core.h>

/** The action messages of the plug-in window manager; the view-set bar and the OSC controllers compare
    what they receive with these. */
struct ViewSetActionMessage
{
    inline static const juce::String viewSetAdded { "ViewSetAdded" };
    inline static const juce::String viewSetRemoved { "ViewSetRemoved" };
    inline static const juce::String viewSetRecalled { "ViewSetRecalled" };
    inline static const juce::String viewSetsClear { "ViewSetsClear" };
};
