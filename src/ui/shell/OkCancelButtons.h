#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The "Cancel" / "OK" pair at the foot of a dialog, Cancel on the left.

    OK sends a change message (the dialog's owner listens and applies the settings), calls onOk when
    set, then ends the modal state of the window holding the pair with 1. Cancel only ends it with 0.
*/
class OkCancelButtons  : public juce::Component,
                         public juce::Button::Listener,
                         public juce::ChangeBroadcaster
{
public:
    explicit OkCancelButtons (std::function<void()> onOkToUse);
    ~OkCancelButtons() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;

    std::function<void()> onOk;

    juce::TextButton okButton { "OK" };
    juce::TextButton cancelButton { "Cancel" };

private:
    void endModalStateOfWindow (int result);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OkCancelButtons)
};
