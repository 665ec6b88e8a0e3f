#pragma once

#include "ui/plugins/AudioPatchComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/**
    The "Timecode Options" page: which audio input feeds the timecode reader (router node 160) that
    the cue lists' timecode triggers listen to. A heading, a caption and the reader's routing editor
    lie in rows at the top of the page; the connection itself belongs to the router, so the page
    stores nothing. Message thread only.
*/
class TimeCodeInputTab  : public juce::Component
{
public:
    explicit TimeCodeInputTab (DataModule&);
    ~TimeCodeInputTab() override;

    void resized() override;

private:
    DataModule& dataModule;
    juce::Label headingLabel;
    juce::Label captionLabel;
    AudioPatchComponent patchComponent { dataModule };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeCodeInputTab)
};
