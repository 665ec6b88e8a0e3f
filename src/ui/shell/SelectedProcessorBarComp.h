#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processors/ProcessorSelectionListener.h"
#include "processors/vmProcessorListener.h"

class ProcessorManager;
class VmProcessorBase;

/**
    The app bar's left end: the name of the processor selected last, in large type, renamed by a double
    click on it. It follows the processor selection and the shown processor's name. Message thread only.
*/
class SelectedProcessorBarComp  : public juce::Component,
                                  public juce::Label::Listener,
                                  public ProcessorSelectionListener,
                                  public vmProcessorListener
{
public:
    explicit SelectedProcessorBarComp (ProcessorManager&);
    ~SelectedProcessorBarComp() override;

    juce::Label& getLabel() noexcept                        { return nameLabel; }
    juce::uint32 getShownId() const noexcept                { return shownId; }

    void resized() override;
    void labelTextChanged (juce::Label*) override;

    void processorSelected (int uid) override;
    void processorDeselected (int uid) override;
    void selectionChanged() override                        {}

    void processorChanged (VmProcessorBase*) override       {}
    void processorNameChanged (VmProcessorBase*) override;

private:
    VmProcessorBase* findShownProcessor() const;
    void showProcessor (juce::uint32 uid);
    void stopListening();
    void refresh();

    ProcessorManager& processors;
    juce::Label nameLabel;
    juce::uint32 shownId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectedProcessorBarComp)
};
