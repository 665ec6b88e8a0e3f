#include "ui/panels/MIDILedMeter.h"
#include "processors/MeterSource.h"

MIDILedMeter::MIDILedMeter()
{
    MeterActivityWake::getInstance()->addListener (this);
    startTimer (tickMs);
}

MIDILedMeter::~MIDILedMeter()
{
    stopTimer();

    if (auto* activityWake = MeterActivityWake::getInstanceWithoutCreating())
        activityWake->removeListener (this);
}

void MIDILedMeter::setSource (MeterSource* newSource)
{
    source = newSource;
    meterActivityStarted();
}

void MIDILedMeter::meterActivityStarted()
{
    if (isTimerRunning())
        return;

    startTimer (tickMs);
    update();
}

bool MIDILedMeter::isOut() const
{
    auto* s = source.get();
    return holdCounter == 0 && (s == nullptr || s->getMidiActivity() == 0);
}

void MIDILedMeter::timerCallback()
{
    update();
}

void MIDILedMeter::update()
{
    if (auto* s = source.get())
    {
        // The source holds 100 after a block with MIDI and counts down once per block without, so
        // the lamp stays lit while MIDI came within the last hundred blocks.
        active = s->getMidiActivity() > 0;

        if (active)
            holdCounter = holdTicks;
        else if (holdCounter > 0)
            --holdCounter;
    }

    repaintIfChanged();

    if (! isOut())
        return;

    // Armed before the second look: MIDI counted after the first look either shows in it or wakes
    // the lamp again.
    MeterActivityWake::getInstance()->arm();

    if (isOut())
        stopTimer();
}

void MIDILedMeter::repaintIfChanged()
{
    if (active != lastPaintedActive || holdCounter > 0)
        repaint (getLedRepaintArea().getIntersection (getLocalBounds()));
}

void MIDILedMeter::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x1a000000));

    const auto placement = juce::RectanglePlacement::fillDestination;

    if (holdCounter >= 2)
    {
        // Fading: the lit drawing over the unlit one, weaker with each tick.
        if (unlitImage != nullptr)
            unlitImage->drawWithin (g, ledArea, placement, 1.0f);

        if (litImage != nullptr)
            litImage->drawWithin (g, ledArea, placement, (float) holdCounter / (float) holdTicks);
    }
    else if (auto* image = active ? litImage.get() : unlitImage.get())
    {
        image->drawWithin (g, ledArea, placement, 1.0f);
    }

    lastPaintedActive = active;
}

void MIDILedMeter::resized()
{
    ledArea = getLocalBounds().toFloat();
    repaintArea = getLocalBounds();
}
