#include "ui/views/PatchGridView.h"
#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"

PatchGridView::PatchGridView (DataModule&)
{
    // Drawing nothing yet, the view lets the main component's background show through.
    setOpaque (false);
    setName ("PatchGridView");
    getProperties().set ("test-id", "PatchGridView");
}

void PatchGridView::store (bool& flag, const juce::String& settingsKey, bool show)
{
    flag = show;

    if (appSettings != nullptr)
        appSettings->setValue (settingsKey, show);
}

void PatchGridView::setShowHardwareInputs (bool show)   { store (showHardwareInputs, SettingsKeys::patchGridShowHWI, show); }
void PatchGridView::setShowHardwareOutputs (bool show)  { store (showHardwareOutputs, SettingsKeys::patchGridShowHWO, show); }
void PatchGridView::setShowChainInputs (bool show)      { store (showChainInputs, SettingsKeys::patchGridShowChainIn, show); }
void PatchGridView::setShowChainOutputs (bool show)     { store (showChainOutputs, SettingsKeys::patchGridShowChainOut, show); }
void PatchGridView::setShowAudioCueOutputs (bool show)  { store (showAudioCueOutputs, SettingsKeys::patchGridShowAudioCue, show); }
