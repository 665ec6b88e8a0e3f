#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ChainManager;
class DataModule;
class PluginWindowManager;

/**
    Centre view 1: the chains, one row each, with their plug-ins.
*/
class ChainViewComp  : public juce::Component
{
public:
    ChainViewComp (DataModule&, ChainManager&, PluginWindowManager&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainViewComp)
};
