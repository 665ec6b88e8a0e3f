/*
 * Draws a router node as a box with input pins at the left edge and output pins at the right, and
 * lets the user select, drag and arrange boxes. updateProcessor() caches the node's processor, and
 * updatePins() builds the pins and the height from it, so after a change of processor they must
 * run in that order. The selection belongs to the canvas and is shared by its boxes: a drag or
 * menu command on one box moves the others directly, after which the canvas is told to update the
 * wires.
 */
#include "ui/views/NodeBase.h"

#include "engine/Router.h"
#include "processors/VmProcessorBase.h"
#include "ui/views/GraphView.h"
#include "ui/views/IOpinComp.h"

NodeBase::NodeBase (int id, AudioEngine::Router& r, GraphView& g)
    : router (r), nodeId (id), canvas (g)
{
    getProperties().set ("test-id", "wire-node-" + juce::String (nodeId));
    NodeBase::updateProcessor();
    // Gives the box a size even if the node has no processor, since updatePins() then returns
    // before setting one.
    setSize (boxWidth, boxWidth);
    updatePins();
}

NodeBase::~NodeBase() = default;

void NodeBase::updateProcessor()
{
    // Both pointers are plain copies and do not follow the node if its processor is replaced
    // later. engineProcessor stays null for a processor that is not a VmProcessorBase.
    auto* node = router.getNodeForId (nodeId);
    processor = node != nullptr ? node->processor.get() : nullptr;
    engineProcessor = dynamic_cast<VmProcessorBase*> (processor);
}

void NodeBase::updatePins()
{
    if (processor == nullptr)
        return;

    // Clearing deletes the pin components, so a pointer obtained from findPin() must not be kept
    // across this call.
    inputPins.clear();
    const auto numInputs = engineProcessor != nullptr && ! engineProcessor->hasRoutableAudioInput()
                               ? 0 : processor->getTotalNumInputChannels();

    for (int channel = 0; channel < numInputs; ++channel)
        addAndMakeVisible (inputPins.add (new IOpinComp (canvas, nodeId, channel, 0, true)));

    // The MIDI pin is added after the audio pins because the array order is the row order; it ends
    // up in the lowest row.
    if (processor->acceptsMidi())
        addAndMakeVisible (inputPins.add (new IOpinComp (canvas, nodeId, AudioEngine::Router::midiChannelIndex, IOpinComp::midiIndex, true)));

    outputPins.clear();

    for (int channel = 0; channel < processor->getTotalNumOutputChannels(); ++channel)
        addAndMakeVisible (outputPins.add (new IOpinComp (canvas, nodeId, channel, 0, false)));

    if (processor->producesMidi())
        addAndMakeVisible (outputPins.add (new IOpinComp (canvas, nodeId, AudioEngine::Router::midiChannelIndex, IOpinComp::midiIndex, false)));

    hasInputs = ! inputPins.isEmpty();
    hasOutputs = ! outputPins.isEmpty();

    // The longer column sets the height, with three rows at least: two audio inputs plus MIDI
    // against eight outputs give 8 rows, a single output alone still gives 3.
    const auto rows = juce::jmax (3, inputPins.size(), outputPins.size());
    const auto height = (float) extraHeight + ((float) rows * (float) pinSize * pinStepFactor + (float) pinTop);
    setSize (boxWidth, juce::roundToInt (height));
    // setSize() calls resized() only if the size changes. Going from one to two channels keeps
    // three rows, and the new pins would be left without bounds.
    resized();
    repaint();
}

// The MIDI pin is found under Router::midiChannelIndex; a channel without a pin gives null.
IOpinComp* NodeBase::findPin (int channel, bool isInput) const
{
    for (auto* pin : isInput ? inputPins : outputPins)
        if (pin->getChannel() == channel)
            return pin;

    return nullptr;
}

void NodeBase::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

//==============================================================================
void NodeBase::mouseDown (const juce::MouseEvent& e)
{
    // A box that is part of the selection keeps the group, so that the group can be dragged.
    if (! selected)
        canvas.getSelection().selectOnly (this);

    if (e.mods.isPopupMenu())
    {
        // Asynchronous: a nested message loop is not safe on this platform.
        juce::PopupMenu menu;
        addMenuItems (menu);
        juce::Component::SafePointer<NodeBase> safeThis (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [safeThis] (int result)
        {
            if (safeThis != nullptr)
                safeThis->handleMenuResult (result);
        });
    }
    else
    {
        lastPosition = getPosition();
        dragger.startDraggingComponent (this, e);
    }

    toFront (true);
}

void NodeBase::mouseDrag (const juce::MouseEvent& e)
{
    // A press with the popup modifier opened the menu and never started the dragger.
    if (e.mods.isPopupMenu())
        return;

    dragger.dragComponent (this, e, nullptr);
    // The delta is the step since the last drag event, not the whole distance: if this box went
    // from x 100 to 103, each other selected box shifts by 3 from where it is now.
    const auto delta = getPosition() - lastPosition;
    lastPosition = getPosition();

    for (auto* other : canvas.getSelection())
        if (other != this)
            other->setTopLeftPosition (other->getPosition() + delta);

    canvas.updateAllWires();
}

void NodeBase::moved()
{
    // Only the canvas size follows a single move. Wires are not repositioned here, so code that
    // moves boxes calls updateAllWires() once after the last of them.
    canvas.updateSize();
}

void NodeBase::resized()
{
    for (int i = 0; i < inputPins.size(); ++i)
        inputPins[i]->setBounds (0, getPinY (i), pinSize, pinSize);

    for (int i = 0; i < outputPins.size(); ++i)
        outputPins[i]->setBounds (getWidth() - pinSize, getPinY (i), pinSize, pinSize);
}

void NodeBase::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto c = getLabelColumnWidth();
    const juce::Rectangle<int> box (1, 1, w - 2, h - 2);

    g.setColour (juce::Colour (selected ? 0xFFD4D4D4 : 0xFFAFAFAF));
    g.fillRect (box);
    g.setColour (juce::Colours::black);
    g.drawRect (box, 1);

    if (processor != nullptr)
    {
        // The text starts 5 pixels in, or 5 pixels after the input column if there is one.
        const auto x = (hasInputs ? c : 0) + 5;
        const auto textWidth = w - (hasInputs ? c : 0) - (hasOutputs ? c : 0) - 8;
        g.setFont (15.0f);
        g.drawFittedText (processor->getName(), x, 3, textWidth, 15, juce::Justification::centredLeft, 2);
        g.setFont (10.0f);
        g.drawFittedText (label, x, 16, textWidth, 15, juce::Justification::centredLeft, 2);
    }

    const auto drawPinColumn = [&] (juce::Rectangle<int> column, const juce::OwnedArray<IOpinComp>& pins,
                                    int textX, juce::Justification justification)
    {
        g.setColour (juce::Colour (selected ? 0xFF979797 : 0xFF7D7D7D));
        g.fillRect (column);
        g.setColour (juce::Colours::black);
        g.drawRect (column, 1);
        g.setFont (12.0f);

        // The pins paint only their circles, so the box writes the numbers, using each pin's y to
        // stay level with it. The two text areas mirror each other, 5 to 33 pixels from either
        // edge.
        for (auto* pin : pins)
            g.drawFittedText (pin->isMidiPin() ? juce::String ("M") : juce::String (pin->getChannel() + 1),
                              textX, pin->getY(), 28, pinSize, justification, 1);
    };

    if (hasOutputs)
        drawPinColumn ({ w - c - 1, 1, c, h - 2 }, outputPins, w - 33, juce::Justification::centredLeft);

    if (hasInputs)
        drawPinColumn ({ 1, 1, c, h - 2 }, inputPins, 5, juce::Justification::centredRight);
}

//==============================================================================
void NodeBase::addMenuItems (juce::PopupMenu& menu)
{
    menu.addItem (arrangeVerticalItem, "Arrange Vertical");
    menu.addItem (layoutOutputsItem, "Layout outputs");
}

void NodeBase::handleMenuResult (int itemId)
{
    if (itemId == arrangeVerticalItem)
    {
        arrangeVertical();
    }
    else if (itemId == layoutOutputsItem)
    {
        for (auto* node : canvas.getSelection())
            canvas.layoutOutputs (node);
    }
    else
    {
        // Unknown ids, and the 0 of a dismissed menu, moved nothing, so the wires need no update.
        return;
    }

    canvas.updateAllWires();
}

void NodeBase::arrangeVertical()
{
    auto& selection = canvas.getSelection();

    // The menu is asynchronous, so the selection may have been emptied since the press; the code
    // below needs a first item.
    if (selection.getNumSelected() == 0)
        return;

    auto top = selection.getSelectedItem (0)->getY();

    for (auto* node : selection)
        top = juce::jmin (top, node->getY());

    const auto x = selection.getSelectedItem (0)->getX();

    // Stacks the boxes in selection order, not by their present height on the canvas, all at the
    // first one's x. With the highest top at 40 and a first box 100 high, the second box goes to
    // 145.
    for (auto* node : selection)
    {
        node->setTopLeftPosition (x, top);
        top = node->getBottom() + 5;
    }
}
