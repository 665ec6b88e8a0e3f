#include "ui/panels/LevelMeter.h"
#include "ui/panels/MeterUpdater.h"
#include "app/AppGlobals.h"
#include "processors/MeterSource.h"

#include <cmath>

LevelMeter::LevelMeter (bool isInput)
    : isInputMeter (isInput),
      levelColour (isInput ? inputColour : outputColour)
{
    // Without the program's updater (tools, tests) the meter is simply never refreshed.
    if (meterUpdater != nullptr)
        meterUpdater->addMeter (this);

    setOpaque (true);
}

LevelMeter::~LevelMeter()
{
    if (meterUpdater != nullptr)
        meterUpdater->removeMeter (this);

    if (auto* s = source.get())
        s->removeChangeListener (this);

    masterReference.clear();
}

void LevelMeter::setSource (MeterSource* newSource)
{
    if (auto* s = source.get())
        s->removeChangeListener (this);

    source = newSource;

    if (newSource != nullptr)
        newSource->addChangeListener (this);

    followChannelCount();

    // The new source's levels show at once, also while the updater sleeps.
    if (meterUpdater != nullptr)
        meterUpdater->wake();
}

void LevelMeter::changeListenerCallback (juce::ChangeBroadcaster*)
{
    followChannelCount();
}

int LevelMeter::getSourceChannelCount() const
{
    if (auto* s = source.get())
        return isInputMeter ? s->getNumInputLevels() : s->getNumOutputLevels();

    return 0;
}

void LevelMeter::followChannelCount()
{
    const auto count = getSourceChannelCount();

    // New entries start at level 0, top 0 and no clip.
    displayLevels.resize (count);
    pixelTops.resize (count);
    clipFlags.resize (count);

    setVisible (count > 0);

    // The bar width depends on the channel count.
    resized();
}

//==============================================================================
void LevelMeter::setNumSteps (int newNumSteps)
{
    jassert (newNumSteps > 0);
    numSteps = juce::jmax (1, newNumSteps);
    resized();
    repaint();
}

int LevelMeter::levelToPixels (float level) const
{
    const auto x = juce::jlimit (0.0f, 1.0f, level);
    const auto steps = std::round ((float) numSteps * std::pow (x, 0.25f));   // halves away from zero
    const auto top = meterHeight - (int) (steps * stepHeight);
    return juce::jmax (0, top);
}

void LevelMeter::resized()
{
    meterHeight = getHeight();
    meterWidth = getWidth();
    channelWidth = juce::jmax (1.0f, (float) meterWidth / (float) juce::jmax (1, juce::jmin (getNumChannels(), maxChannels)));
    stepHeight = (float) juce::jmax (1, meterHeight / numSteps);

    if (meterHeight <= 0 || meterWidth <= 0)
        return;

    backgroundImage = juce::Image (juce::Image::ARGB, meterWidth, meterHeight, true);
    {
        juce::Graphics g (backgroundImage);
        g.fillAll (meterBackground);
        g.setColour (meterBackground.darker (0.4f));

        for (float y = 0.0f; (int) y < meterHeight; y += stepHeight)
            g.fillRect (0, (int) y, meterWidth, 1);
    }

    const auto barWidth = (int) channelWidth;
    barImage = juce::Image (juce::Image::ARGB, barWidth, meterHeight, true);
    {
        juce::Graphics g (barImage);
        g.setColour (levelColour);

        if (channelWidth > 2.0f)
            g.fillRect (juce::Rectangle<float> (1.0f, 1.0f, channelWidth - 2.0f, (float) meterHeight - 2.0f));
        else
            g.fillRect (juce::Rectangle<float> (0.0f, 1.0f, channelWidth, (float) meterHeight - 2.0f));

        g.setColour (juce::Colour (clipColour));
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, channelWidth, stepHeight + 1.0f));
    }
}

void LevelMeter::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);

    const auto width = (int) channelWidth;
    const auto clipBoxHeight = (int) stepHeight + 1;

    for (int i = 0; i < getNumChannels(); ++i)
    {
        auto top = levelToPixels (juce::jmin (1.0f, displayLevels[i])) + 2;

        if (top >= meterHeight)
            top = meterHeight - 1;

        const auto height = juce::jmax (0, meterHeight - top);
        const auto x = (int) (channelWidth * (float) i);

        // The bar is the lower part of the pre-rendered bar, so it grows in whole segments.
        if (barImage.isValid() && g.clipRegionIntersects ({ x, top, width, height }))
            g.drawImage (barImage, x, top, width, height, 0, top, width, height);

        if (clipFlags[i])
        {
            const juce::Rectangle<int> box (x, 0, width, clipBoxHeight);
            g.setColour (juce::Colour (clipColour));
            g.fillRect (box);
            g.setColour (juce::Colour (clipColour).darker (0.4f));
            g.drawRect (box, 1);
        }
    }
}

void LevelMeter::mouseUp (const juce::MouseEvent&)
{
    // Both sides of the processor: a click on either meter acknowledges every clip.
    if (auto* s = source.get())
        s->clearClipIndicators();

    // Both meters show the cleared boxes with the next refresh, which the source's wake makes at once
    // for a sleeping updater.
    repaint();
}

//==============================================================================
void LevelMeter::update()
{
    auto* s = source.get();

    if (s == nullptr || getNumChannels() == 0)
        return;

    // Between a resize of the source and its change message the counts may differ.
    const auto available = getSourceChannelCount();
    bool moved = false;

    for (int j = 0; j < juce::jmin (getNumChannels(), maxChannels); ++j)
    {
        const auto level = j < available ? (isInputMeter ? s->getInputLevel (j) : s->getOutputLevel (j)) : 0.0f;
        auto shown = juce::jmax (displayLevels[j] * decayPerTick, level);

        if (shown > 0.0f && shown < silenceLevel)
            shown = 0.0f;

        displayLevels.set (j, shown);

        const auto clip = j < available && (isInputMeter ? s->getInputClip (j) : s->getOutputClip (j));

        // A clip comes with a bar that moves, whose repaint shows its box; a box that a click cleared
        // has no such repaint to go with it, and would stay drawn on a silent meter.
        if (clip != clipFlags[j])
        {
            clipFlags.set (j, clip);

            if (! clip)
                moved = true;
        }

        const auto top = levelToPixels (shown);

        if (top != pixelTops[j])
        {
            pixelTops.set (j, top);
            moved = true;
        }
    }

    if (moved)
        repaint();
}

bool LevelMeter::isSilent() const
{
    auto* s = source.get();

    if (s == nullptr)
        return true;

    const auto available = getSourceChannelCount();

    for (int j = 0; j < juce::jmin (getNumChannels(), maxChannels); ++j)
    {
        if (displayLevels[j] > 0.0f)
            return false;

        if (j < available && (isInputMeter ? s->getInputLevel (j) : s->getOutputLevel (j)) >= silenceLevel)
            return false;
    }

    return true;
}
