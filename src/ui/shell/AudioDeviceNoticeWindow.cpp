#include "ui/shell/AudioDeviceNoticeWindow.h"
#include "ui/look/WindowManagerHints.h"
#include "ui/look/WorkAreaFit.h"

namespace
{
    constexpr int noticeWidth = 460;
    constexpr int noticeHeight = 110;
}

AudioDeviceNoticeWindow::AudioDeviceNoticeWindow (const juce::Value& noticeToFollow)
    : DocumentWindow ("Audio device", juce::Colours::darkred, juce::DocumentWindow::closeButton)
{
    getProperties().set ("window-id", "AudioDeviceNotice");
    text.getProperties().set ("test-id", text.getName());
    text.setJustificationType (juce::Justification::centredLeft);
    text.setColour (juce::Label::textColourId, juce::Colours::white);
    text.setSize (noticeWidth, noticeHeight);

    setUsingNativeTitleBar (false);
    setAlwaysOnTop (true);
    setContentNonOwned (&text, true);
    centreWithSize (getWidth(), getHeight());
    WorkAreaFit::fitOnScreen (*this);

    notice.referTo (noticeToFollow);
    notice.addListener (this);
    valueChanged (notice);
}

AudioDeviceNoticeWindow::~AudioDeviceNoticeWindow()
{
    notice.removeListener (this);
}

void AudioDeviceNoticeWindow::closeButtonPressed()
{
    setVisible (false);
}

void AudioDeviceNoticeWindow::valueChanged (juce::Value&)
{
    const auto message = notice.toString();
    text.setText (message, juce::dontSendNotification);

    if (message.isEmpty())
    {
        setVisible (false);
        return;
    }

    // Shown in front without taking the keyboard focus from whatever the user is playing with.
    addToDesktop (getDesktopWindowStyleFlags());
    setVisible (true);
    WindowManagerHints::raise (*this);
}
