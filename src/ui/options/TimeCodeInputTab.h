#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/**
    The "Timecode Options" page: which audio input feeds the timecode reader (router node 160) that
    the cue lists' timecode triggers listen to. A heading, a caption and the reader's routing editor
    lie in rows at the top of the page; the connection itself belongs to the router, so the page
    stores nothing. Message thread only.

    The routing editor's slot (patchSlot) is an empty component of the editor's size until the
    editor is placed in it.
*/
class TimeCodeInputTab  : public juce::Component
{
public:
    explicit TimeCodeInputTab (DataModule&);
    ~TimeCodeInputTab() override;

    void resized() override;

private:
    juce::Label headingLabel;
    juce::Label captionLabel;
    juce::Component patchSlot;
    DataModule& dataModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeCodeInputTab)
};
