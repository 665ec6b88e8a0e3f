#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class PatchContainer;
class VmProcessorBase;

/**
    One side of a processor's audio routing: a row per input channel (or per output channel) saying what
    it is connected to. A click on a row offers the possible sources or destinations in a pop-up menu and
    changes that channel's connections, on the live router or, when the owner hands one in, in a stored
    patch only (routing cues, the timecode reader's stored input). Input buses after the first get a
    label with the bus's name above their rows.

    The rows follow the router's change messages, and those of the stored patch while one is shown; the
    stored patch must outlive its use here or be replaced by another setProcessor call first. The
    processor is held weakly: once it is deleted the rows show their numbers only and ignore clicks.
    Message thread only.
*/
class PluginPatchComponent  : public juce::Component,
                              private juce::ChangeListener
{
public:
    PluginPatchComponent (bool isInputSide, DataModule&);
    ~PluginPatchComponent() override;

    /** Shows the processor's channels of this side (none for null) and directs edits to the stored patch
        (null: the live router); rebuilds the rows and lays out the parent again. */
    void setProcessor (VmProcessorBase* processor, PatchContainer* storedPatch);

    /** Recomputes every row's text from the current connections. */
    void updateRowTexts();

    /** What a choice of the channel's menu does: itemId is the menu's result (-1 "Not Connected", else
        a peer's item id); addOrToggle is Shift or Ctrl held. A replacement that the router refuses keeps
        the channel's old connections. */
    void chooseConnection (int channel, int itemId, bool addOrToggle);

    /** The height the owner lays this out with: buses of the side x 14 + rows x 16 - 14, at least 10. */
    int getLayoutHeight() const;

    bool isInputSide() const noexcept                       { return inputSide; }
    int getNumRows() const noexcept                         { return rows.size(); }
    juce::Label* getRow (int channel) const noexcept        { return rows[channel]; }
    int getNumBusLabels() const noexcept                    { return busLabels.size(); }
    juce::Label* getBusLabel (int index) const noexcept     { return busLabels[index]; }

    //==============================================================================
    void resized() override;

    /** A click on a row opens its menu; clicks elsewhere, or while no processor is shown, are ignored. */
    void mouseDown (const juce::MouseEvent&) override;

private:
    struct Peer { int nodeId, channel; };

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void rebuildRows (VmProcessorBase*);
    void rebuildBusLabels (VmProcessorBase&);
    void layOutAndTell();
    const juce::Array<juce::AudioChannelSet>& getSideBuses() const noexcept;

    /** The peers connected to the shown node's channel, on this side, in the patch or the router. */
    juce::Array<Peer> getPeers (int nodeId, int channel) const;
    juce::String describe (const juce::Array<Peer>&) const;
    juce::String describePeer (const Peer&) const;

    void chooseInRouter (int nodeId, int channel, Peer chosen, bool addOrToggle);
    void chooseInPatch (int nodeId, int channel, Peer chosen, bool add);
    void disconnectInRouter (int nodeId, int channel);
    void disconnectInPatch (int nodeId, int channel);

    void showMenu (juce::Label& row);

    const bool inputSide;
    DataModule& dataModule;
    juce::WeakReference<VmProcessorBase> processor;
    // A routing cue's patch goes with its cue, which a closed project may delete before this page.
    juce::WeakReference<PatchContainer> storedPatch;
    juce::AudioProcessor::BusesLayout cachedLayout;
    juce::OwnedArray<juce::Label> rows;
    juce::OwnedArray<juce::Label> busLabels;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginPatchComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPatchComponent)
};
