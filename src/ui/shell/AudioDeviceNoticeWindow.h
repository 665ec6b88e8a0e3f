#pragma once

#include "ui/look/DesktopWhileShown.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A small window, always on top and never modal, that shows the audio engine's device notice (a device
    that stopped or did not open) while there is one: the program and the show go on around it. It
    appears when the notice is set, follows its changes, and hides itself when the notice is cleared or
    the user closes it. Its window-id is "AudioDeviceNotice", its text's test-id "audioDeviceNotice".
    Message thread only.
*/
class AudioDeviceNoticeWindow  : public juce::DocumentWindow,
                                 private juce::Value::Listener
{
public:
    /** Follows the notice value (AudioCore::deviceNotice); shows at once when it holds a text. */
    explicit AudioDeviceNoticeWindow (const juce::Value& noticeToFollow);
    ~AudioDeviceNoticeWindow() override;

    void closeButtonPressed() override;

private:
    void valueChanged (juce::Value&) override;

    juce::Value notice;
    juce::Label text { "audioDeviceNotice" };
    DesktopWhileShown desktopWhileShown { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceNoticeWindow)
};
