#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/**
    Centre view 3: the routing grid between sources and destinations. Which kinds of node it shows are
    five flags that it keeps in the per-user settings, so they survive a restart.
*/
class PatchGridView  : public juce::Component
{
public:
    explicit PatchGridView (DataModule&);

    /** Each setter stores its flag under its settings key ("PatchGridShowHWI", "PatchGridShowHWO",
        "PatchGridShowChainIn", "PatchGridShowChainOut", "PatchGridShowAudioCue"). */
    void setShowHardwareInputs (bool show);
    void setShowHardwareOutputs (bool show);
    void setShowChainInputs (bool show);
    void setShowChainOutputs (bool show);
    void setShowAudioCueOutputs (bool show);

    bool isShowingHardwareInputs() const noexcept   { return showHardwareInputs; }
    bool isShowingHardwareOutputs() const noexcept  { return showHardwareOutputs; }
    bool isShowingChainInputs() const noexcept      { return showChainInputs; }
    bool isShowingChainOutputs() const noexcept     { return showChainOutputs; }
    bool isShowingAudioCueOutputs() const noexcept  { return showAudioCueOutputs; }

private:
    static void store (bool& flag, const juce::String& settingsKey, bool show);

    bool showHardwareInputs = true, showHardwareOutputs = true, showChainInputs = true,
         showChainOutputs = true, showAudioCueOutputs = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchGridView)
};
