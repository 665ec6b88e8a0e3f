/*
 * Gives patch grid tests a project, a view of fixed size and helpers that act on it as a mouse
 * would. A test calls makeView, adds chains, presses or drags on cells by column and row, and then
 * checks the router's connections or the painted pixels. Helpers that change the model deliver the
 * pending messages before they return, so that the view has caught up when a test looks at it.
 */
#pragma once

#include "app/ProjectFixture.h"
#include "app/SettingsKeys.h"
#include "engine/AudioCore.h"
#include "engine/Router.h"
#include "processors/ChainManager.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "ui/look/VelmoraLook.h"
#include "ui/views/PatchGridView.h"

namespace velmora::test
{
    /** A data module with a device of two inputs and two outputs, and an audio patch grid over it. */
    struct PatchGridFixture  : public ProjectFixture
    {
        static constexpr int cell = PatchGridNode::cellSize;

        // Sets the channel counts on the router directly and delivers the resulting messages
        // before a view exists.
        PatchGridFixture()
        {
            router().setHardwareChannelCounts (2, 2);
            deliverPendingMessages();
        }

        // The view refers to the data module of the base class and to the look, so it has to go
        // before them.
        ~PatchGridFixture() override
        {
            view.reset();
        }

        // May be called again after view.reset(), which stands for a later run with the same
        // settings. Tests of the layout rely on the size of 1000 by 700.
        void makeView()
        {
            view = std::make_unique<PatchGridView> (*dataModule);
            view->setLookAndFeel (&look);
            view->setSize (1000, 700);
            deliverPendingMessages();
        }

        AudioEngine::Router& router()    { return dataModule->getAudioCore().getRouter(); }
        ChainManager& chains()           { return dataModule->getProcessorManager().getChainManager(); }
        // This and the next two accessors dereference the view, so makeView must have run.
        PatchGridLabelArea& sources()    { return view->getSourceArea(); }
        PatchGridLabelArea& destinations()  { return view->getDestinationArea(); }
        PatchGridXpointArea& grid()      { return view->getXpointArea(); }

        /** A chain with one main input and one main output bus of these widths. */
        std::shared_ptr<ProcessorChain> addChain (const juce::String& name, int numInputs, int numOutputs)
        {
            auto chain = chains().addChain (name, false, {}, false, nullptr);

            ProcessorChain::ChainSettings settings;
            settings.name = name;
            settings.colour = juce::Colour (0xff8844aa);
            settings.busLayout.inputBuses.add (juce::AudioChannelSet::discreteChannels (numInputs));
            settings.busLayout.outputBuses.add (juce::AudioChannelSet::discreteChannels (numOutputs));

            // A discrete set of two channels is not the same as stereo, and only stereo gives the
            // names with L and R. A width of 0 keeps a bus without channels.
            if (numInputs == 2)  settings.busLayout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
            if (numOutputs == 2) settings.busLayout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();

            chain->applyChainSettings (settings, false, false);
            deliverPendingMessages();
            return chain;
        }

        /** Node id and channel at a row (sources) or column (destinations); node 0 where none is. */
        static std::pair<int, int> at (PatchGridLabelArea& area, int index)
        {
            // The channel is forced to -1 where there is no node, so a place past the end compares
            // equal to { 0, -1 } whatever the call left in it.
            int channel = -1;
            const auto node = area.getNodeAndChannelAt (index, &channel);
            return { node, node != 0 ? channel : -1 };
        }

        // Both components of the event are the grid, so positions are in its coordinates and a
        // view must exist.
        juce::MouseEvent mouse (juce::Point<float> position, juce::Point<float> downPosition, bool dragged = false)
        {
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            const auto now = juce::Time::getCurrentTime();
            return { source, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                     &grid(), &grid(), now, downPosition, now, 1, dragged };
        }

        // With cells of 25 pixels, column 3 and row 1 give (87, 37), as the halved cell rounds
        // down to 12.
        static juce::Point<float> centreOf (int column, int row)
        {
            return { (float) (cell * column + cell / 2), (float) (cell * row + cell / 2) };
        }

        /** A press on the cell and a release after moving through the given offsets. */
        void drag (int column, int row, juce::Array<juce::Point<float>> offsets = {})
        {
            // Offsets count from the press, not from the previous offset. The release lands on the
            // last one; without offsets the gesture is a plain click.
            const auto start = centreOf (column, row);
            grid().mouseDown (mouse (start, start));

            for (auto offset : offsets)
                grid().mouseDrag (mouse (start + offset, start, true));

            const auto end = offsets.isEmpty() ? start : start + offsets.getLast();
            grid().mouseUp (mouse (end, start, ! offsets.isEmpty()));
            deliverPendingMessages();
        }

        juce::Colour pixelAt (juce::Component& c, int x, int y)
        {
            // Paints the component afresh at scale 1, so pixels match its coordinates and no
            // pending repaint has to be awaited.
            return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f).getPixelAt (x, y);
        }

        juce::Colour cellColour (int column, int row)
        {
            // The centre keeps clear of the black lines at the cell edges.
            const auto centre = centreOf (column, row).toInt();
            return pixelAt (grid(), centre.x, centre.y);
        }

        bool connected (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel)
        {
            return router().getConnections().contains ({ sourceNode, sourceChannel, destinationNode, destinationChannel });
        }

        /** Near enough to tell the colours of the grid apart; blending may round either way. */
        static bool isNear (juce::Colour actual, juce::Colour expected)
        {
            // The channels are bytes promoted to int, so a difference may be negative before abs.
            // Alpha is not compared.
            return std::abs (actual.getRed() - expected.getRed()) <= 1 && std::abs (actual.getGreen() - expected.getGreen()) <= 1
                && std::abs (actual.getBlue() - expected.getBlue()) <= 1;
        }

        // The program's look, whose scroll bars are 18 pixels thick; it outlives the view.
        VelmoraLook look;
        std::unique_ptr<PatchGridView> view;
    };
}
