/*
 * Builds a view from a viewport that scrolls a container holding the graph canvas, with two zoom
 * buttons in a 24-pixel strip above it. The buttons do no zooming here: each triggers a command
 * through the global command manager.
 */
#include "ui/views/WireView.h"

#include "app/AppGlobals.h"
#include "ui/shell/UiComponent.h"
#include "ui/views/GraphView.h"
#include "ui/views/WireViewImages.h"

WireView::WireView (DataModule& dm)
    : dataModule (&dm)
{
    setOpaque (true);
    setName ("WireView");
    getProperties().set ("test-id", "WireView");

    addAndMakeVisible (viewport);
    container.setName ("Container");

    canvas = std::make_unique<GraphView> (dm);
    container.addAndMakeVisible (*canvas);
    // The container takes the canvas's right and bottom edges as they are at this moment, so the
    // canvas must already have its size.
    container.setSize (canvas->getBoundsInParent().getRight(), canvas->getBoundsInParent().getBottom());
    viewport.setViewedComponent (&container, false);

    const auto setUpZoomButton = [this] (IconButton& button, const char* image, int commandId)
    {
        const auto drawable = WireViewImages::create (image);
        button.setImages (drawable.get(), nullptr, nullptr);
        button.getProperties().set ("test-id", button.getName());
        button.setSize (24, 24);

        // Without a command manager the buttons still appear, but trigger no command.
        if (commandManager != nullptr)
            button.setCommandToTrigger (commandManager, commandId, true);

        addAndMakeVisible (button);
    };

    setUpZoomButton (zoomInButton, "ZoomPlus.svg", UiComponent::zoomInWireView);
    setUpZoomButton (zoomOutButton, "ZoomMinus.svg", UiComponent::zoomOutWireView);
}

WireView::~WireView()
{
    // The viewport was told not to own the container, a member here, so both links are undone
    // before the members are destroyed.
    viewport.setViewedComponent (nullptr, false);
    container.removeChildComponent (canvas.get());
}

void WireView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF1C1C20));
}

void WireView::resized()
{
    const auto w = getWidth();
    zoomInButton.setBounds (w - 48, 0, 24, 24);
    zoomOutButton.setBounds (w - 24, 0, 24, 24);
    viewport.setBounds (0, 24, w, getHeight() - 24);
}
