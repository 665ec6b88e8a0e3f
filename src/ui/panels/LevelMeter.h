#pragma once

#include "processors/MeterSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Vertical segmented bars, one per channel of one side (input or output) of a processor's
    MeterSource, with a clip box at the top of each bar. The program's MeterUpdater copies the source's
    levels in on its ticks and lets them fall by a factor per tick; a click clears the source's clip
    flags. The meter is hidden while the side it shows has no channels.

    Painting only copies parts of two images made at each layout: the background with its segment lines
    and one full bar. Message thread only; the source is read without locking.
*/
class LevelMeter  : public juce::Component,
                    private juce::ChangeListener
{
public:
    explicit LevelMeter (bool isInputMeter);
    ~LevelMeter() override;

    /** Follows the source (null detaches); the meter shows only while the side has channels. */
    void setSource (MeterSource*);
    MeterSource* getSource() const noexcept                 { return source.get(); }

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The bar top for a level, in pixels from the top edge. */
    virtual int levelToPixels (float level) const;

    /** One refresh from the source, called by the MeterUpdater: takes the source's level when it is
        higher than the falling shown one, and repaints when a bar top moved or a clip box went; a clip
        box that comes shows with the bar's next repaint. */
    void update();

    /** True while every bar is down and the source measures nothing a bar would show: refreshing
        would change nothing until the source wakes the updater. */
    bool isSilent() const;

    int getNumChannels() const noexcept                     { return displayLevels.size(); }
    float getDisplayLevel (int channel) const noexcept      { return displayLevels[channel]; }
    bool getClipFlag (int channel) const noexcept           { return clipFlags[channel]; }

    /** The number of level steps a full bar has; segment and clip-box heights follow from it. */
    void setNumSteps (int newNumSteps);
    int getNumSteps() const noexcept                        { return numSteps; }

    static constexpr int defaultNumSteps = 18;
    static constexpr int maxChannels = 16;
    static constexpr float decayPerTick = 0.85f;
    static constexpr float silenceLevel = MeterSource::silenceLevel;

    static constexpr juce::uint32 inputColour = 0xff25a7fc;
    static constexpr juce::uint32 outputColour = 0xfffca525;
    static constexpr juce::uint32 backgroundColour = 0xff1f1f1f;
    static constexpr juce::uint32 clipColour = 0xffff097a;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    int getSourceChannelCount() const;
    void followChannelCount();

    const bool isInputMeter;
    juce::WeakReference<MeterSource> source;
    juce::Array<float> displayLevels;
    juce::Array<int> pixelTops;
    juce::Array<bool> clipFlags;
    int numSteps = defaultNumSteps;
    float stepHeight = 1.0f;
    int meterHeight = 0, meterWidth = 0;
    float channelWidth = 1.0f;
    juce::Colour levelColour;
    juce::Colour meterBackground { backgroundColour };
    juce::Image backgroundImage, barImage;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LevelMeter)
    JUCE_DECLARE_NON_COPYABLE (LevelMeter)
};
