#pragma once

#include "ui/library/PluginGrid.h"

class PluginTypeManager;

/**
    The plug-in menu's "Recent:" strip: the most recently created plug-in types, newest on top, as one
    column of 100-pixel thumbnail cells. A chosen cell reports to the grid's selection listeners, which
    the menu points at its list. Message thread only.
*/
class RecentPluginsComp  : public juce::Component,
                           public juce::ChangeListener
{
public:
    explicit RecentPluginsComp (PluginTypeManager&);
    ~RecentPluginsComp() override;

    /** Fills the strip again from the type manager's recent list, skipping types no longer known. */
    void refresh();

    PluginGrid& getGrid() noexcept                  { return *grid; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    PluginTypeManager& typeManager;
    std::unique_ptr<PluginGrid> grid;
    std::unique_ptr<juce::Label> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecentPluginsComp)
};
