#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/**
    Centre view 4: the audio graph's processors and their connections as wires.
*/
class WireView  : public juce::Component
{
public:
    explicit WireView (DataModule&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WireView)
};
