#pragma once

#include "processors/MeterActivityWake.h"
#include "ui/panels/DrawableMeter.h"

class MeterSource;

/**
    A MIDI activity lamp: lit while the processor's MeterSource reports MIDI, then fading out over the
    hold ticks. Its own 100 ms timer reads the source's activity counter, which the audio thread keeps;
    the lamp repaints only while its state or the fade changes. A lamp that is out and whose source
    is quiet stops its timer until MIDI comes (MeterActivityWake) or it is given a source; the waking
    tick comes at once. Message thread only.
*/
class MIDILedMeter  : public DrawableMeter,
                      private juce::Timer,
                      private MeterActivityWake::Listener
{
public:
    MIDILedMeter();
    ~MIDILedMeter() override;

    /** The processor whose MIDI the lamp shows; null for none. */
    void setSource (MeterSource*);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Does what one timer tick does. */
    void update();

    /** False while the lamp sleeps. */
    bool isTicking() const noexcept                          { return isTimerRunning(); }

    juce::Rectangle<int> getLedRepaintArea() const noexcept  { return repaintArea; }

    bool isActive() const noexcept                           { return active; }
    int getHoldCounter() const noexcept                      { return holdCounter; }

    static constexpr int tickMs = 100;
    static constexpr int holdTicks = 10;

private:
    void repaintIfChanged();
    void timerCallback() override;
    void meterActivityStarted() override;
    bool isOut() const;

    int holdCounter = 0;
    bool active = false;
    bool lastPaintedActive = true;   // so that the first tick paints
    juce::Rectangle<float> ledArea;
    juce::Rectangle<int> repaintArea;
    juce::WeakReference<MeterSource> source;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDILedMeter)
};
