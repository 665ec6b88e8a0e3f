#pragma once

#include "ui/cues/CueListToolFactory.h"

/** The horizontal toolbar of cue types above a cue list, filled once with every type; the user does not
    customise it. Its items are dragged onto the cue list tree to create cues. */
class CuelistToolbar  : public juce::Toolbar
{
public:
    CuelistToolbar();
    ~CuelistToolbar() override;

private:
    CueListToolFactory factory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CuelistToolbar)
};
