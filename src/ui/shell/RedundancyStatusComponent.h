#pragma once

#include "ui/shell/AppBarSection.h"

class RedundancyModule;

/**
    The app bar's "Redundancy" section: this machine's role and state in colour (pink while the module
    holds a failure), the long status text as the tooltip. It is shown only while redundancy is enabled;
    a click anywhere on it opens the redundancy options. Message thread only.
*/
class RedundancyStatusComponent  : public juce::Component,
                                   public juce::ChangeListener,
                                   public AppBarSection::Listener
{
public:
    explicit RedundancyStatusComponent (RedundancyModule&);
    ~RedundancyStatusComponent() override;

    /** The colour of the status text for the module's state, its partner and a failure it holds. */
    static juce::Colour getStatusColour (const RedundancyModule&);

    const juce::Label& getLabel() const noexcept            { return label; }
    AppBarSection& getSection() noexcept                    { return section; }

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void appBarSectionClicked (AppBarSection*, const juce::MouseEvent&) override;

private:
    void update();

    RedundancyModule& redundancy;
    AppBarSection section { "Redundancy", "Status of the redundancy system - click to open options" };
    juce::Label label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RedundancyStatusComponent)
};
