#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "processors/ProcessorAddRemoveListener.h"

/**
    The preset library: for every plug-in type used during the run, its programs and the preset files
    found for it, in the tree "LibraryData". It lives as long as the data module; projects coming and
    going do not clear it.
*/
class LibraryController  : public ProcessorAddRemoveListener
{
public:
    LibraryController();
    ~LibraryController() override;

    const juce::ValueTree& getLibraryData() const noexcept   { return libraryData; }

    /** Only hosted plug-ins are listed; chains and the engine's processors are not. */
    void processorAdded (std::shared_ptr<VmProcessorBase>) override;

private:
    juce::ValueTree libraryData { "LibraryData" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryController)
};
