#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CueListManager;
class CueListWindowManager;
class DataModule;

/**
    Centre view 2: the armed cue list as the operator runs it.
*/
class LiveCueList  : public juce::Component
{
public:
    LiveCueList (DataModule&, CueListWindowManager&, CueListManager&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveCueList)
};
