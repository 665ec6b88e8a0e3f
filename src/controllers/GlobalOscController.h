#pragma once

#include <juce_events/juce_events.h>

namespace juce { class ApplicationCommandManager; }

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

    /** One OSC address per command registered with the manager, in the manager's order: "/Command/",
        the category without spaces, "/" and the short name without spaces and slashes. */
    static juce::StringArray createOscCommandAddresses (const juce::ApplicationCommandManager&);

    bool enabled = false;
    juce::String hostIp;
    int inputPort = defaultInputPort;
    int outputPort = defaultOutputPort;

    /** The address of every application command, set once at start-up when all are registered. */
    juce::StringArray commandAddresses;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalOscController)
};
