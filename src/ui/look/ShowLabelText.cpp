/*
 * Updates labels without disturbing an open editor.
 */
#include "ui/look/ShowLabelText.h"

void showLabelText (juce::Label& label, const juce::String& text)
{
    if (! label.isBeingEdited())
        label.setText (text, juce::dontSendNotification);
}

void showLabelTextOnceEdited (juce::Label& label, std::function<juce::String()> currentText)
{
    // The call runs from a later message, when the label may be gone; the SafePointer is then null
    // and currentText is not called.
    juce::MessageManager::callAsync ([safeLabel = juce::Component::SafePointer<juce::Label> (&label),
                                      currentText = std::move (currentText)]
    {
        if (safeLabel != nullptr)
            showLabelText (*safeLabel, currentText());
    });
}
