#pragma once

#include "ui/look/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class GraphView;

/**
    Centre view 4: the audio graph's nodes as boxes and their connections as wires, on a zoomable,
    scrolling canvas with two zoom buttons.
*/
class WireView  : public juce::Component
{
public:
    explicit WireView (DataModule&);
    ~WireView() override;

    GraphView& getGraphView() noexcept      { return *canvas; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Component container;
    juce::Viewport viewport;
    DataModule* dataModule;
    std::unique_ptr<GraphView> canvas;
    IconButton zoomInButton { "Zoom In Button", "Zoom In" };
    IconButton zoomOutButton { "Zoom Out Button", {} };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WireView)
};
