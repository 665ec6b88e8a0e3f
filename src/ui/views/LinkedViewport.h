#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A viewport that announces every change of its visible area and follows the horizontal or the
    vertical scroll position of other linked viewports, so that fixed header panes stay aligned with a
    scrolled grid. Links are one-way: two panes that must follow each other are each linked to the
    other. Following is asynchronous, one message-loop pass after the leader moved.

    Message thread only.
*/
class LinkedViewport  : public juce::Viewport,
                        public juce::ChangeBroadcaster,
                        public juce::ChangeListener
{
public:
    LinkedViewport();
    ~LinkedViewport() override;

    /** From now on this viewport's horizontal view position follows the other's. */
    void linkHorizontally (LinkedViewport& other);

    /** From now on this viewport's vertical view position follows the other's. */
    void linkVertically (LinkedViewport& other);

    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    // Safe pointers: viewports linked both ways are destroyed one after the other.
    juce::Component::SafePointer<LinkedViewport> horizontalLink, verticalLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkedViewport)
};
