#pragma once

#include <juce_events/juce_events.h>

/**
    The global OSC remote: receives the program's OSC commands and sends feedback. Disabled at first;
    the project writer and loader read and write its settings directly. Its change message says that
    it was switched on or off.
*/
class GlobalOscController  : public juce::ChangeBroadcaster
{
public:
    static constexpr int defaultInputPort = 50055;
    static constexpr int defaultOutputPort = 50056;

    GlobalOscController();
    ~GlobalOscController() override;

    /** Acts only when the value changes. */
    void setEnabled (bool shouldBeEnabled);

    bool enabled = false;
    juce::String hostIp;
    int inputPort = defaultInputPort;
    int outputPort = defaultOutputPort;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalOscController)
};
