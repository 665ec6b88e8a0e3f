#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processors/ProcessorAddRemoveListener.h"
#include "ui/look/IconButton.h"
#include "ui/views/LinkedViewport.h"
#include "ui/views/PatchGridLabelArea.h"
#include "ui/views/PatchGridXpointArea.h"

class DataModule;

/**
    Centre view 3, the audio patch grid: every audio source channel of the router as a row, every
    destination channel as a column, and a lit cell for each connection. The rows and columns scroll
    with the grid in linked panes. Five buttons hide or show whole groups of nodes (hardware inputs and
    outputs, chain inputs and outputs, the audio-cue engine) and keep that in the per-user settings
    ("PatchGridShowHWI", "PatchGridShowHWO", "PatchGridShowChainIn", "PatchGridShowChainOut",
    "PatchGridShowAudioCue"), so it survives a restart; a button is toggled on while its group is hidden.

    It follows the processor and chain managers: every router node that comes or goes gets or loses
    its row and column. Message thread only.
*/
class PatchGridView  : public juce::Component,
                       public juce::ChangeListener,
                       public ProcessorAddRemoveListener,
                       public juce::Button::Listener
{
public:
    explicit PatchGridView (DataModule&);
    ~PatchGridView() override;

    /** Each setter stores its setting, shows or hides its nodes and sets its button's toggle state
        (on = hidden) without notification. */
    void setShowHardwareInputs (bool show);
    void setShowHardwareOutputs (bool show);
    void setShowChainInputs (bool show);
    void setShowChainOutputs (bool show);
    void setShowAudioCueOutputs (bool show);

    bool isShowingHardwareInputs() const noexcept           { return ! showHwInputsButton.getToggleState(); }
    bool isShowingHardwareOutputs() const noexcept          { return ! showHwOutputsButton.getToggleState(); }
    bool isShowingChainInputs() const noexcept              { return ! showChainInputsButton.getToggleState(); }
    bool isShowingChainOutputs() const noexcept             { return ! showChainOutputsButton.getToggleState(); }
    bool isShowingAudioCueOutputs() const noexcept          { return ! showAudiocueOutputsButton.getToggleState(); }

    /** Puts both label areas in chain order again (after a project load or a reorder of chains). */
    void sortNodesByChainOrder();

    PatchGridLabelArea& getSourceArea() noexcept            { return sourceArea; }
    PatchGridLabelArea& getDestinationArea() noexcept       { return destinationArea; }
    PatchGridXpointArea& getXpointArea() noexcept           { return xpointArea; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void buttonClicked (juce::Button*) override;
    void processorAdded (std::shared_ptr<VmProcessorBase> processor) override;
    void processorRemoved (VmProcessorBase&) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int labelSize = 150;
    static constexpr int buttonSize = 37;

private:
    void show (IconButton& button, const juce::String& settingsKey, bool shouldShow);
    void showHardwareNode (PatchGridLabelArea&, bool shouldShow);

    LinkedViewport rowViewport, columnViewport, gridViewport;
    PatchGridLabelArea sourceArea, destinationArea;
    PatchGridXpointArea xpointArea;
    IconButton showHwInputsButton, showHwOutputsButton, showChainInputsButton, showChainOutputsButton,
               showAudiocueOutputsButton;
    DataModule* const dataModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchGridView)
};
