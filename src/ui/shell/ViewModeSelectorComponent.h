#pragma once

#include "ui/shell/FlatButton.h"

/**
    The app bar's right end: four buttons that switch the centre view between the chain view, the live
    cue list, the audio patch grid and the wire view through the view-mode commands; the button of the
    current mode is drawn in the "on" colour.
*/
class ViewModeSelectorComponent  : public juce::Component
{
public:
    ViewModeSelectorComponent();

    FlatButton& getButton (int index) noexcept              { return *buttons[index]; }
    static constexpr int numButtons = 4;

    void resized() override;

private:
    juce::OwnedArray<FlatButton> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewModeSelectorComponent)
};
