#pragma once

#include "ui/panels/PropertiesPanelBase.h"
#include "ui/look/IconButton.h"
#include "ui/shell/LiquidButtonBar.h"

class GraphProcessor;

/**
    The "Transport & Tempo" side panel: return to zero, play/stop, tap tempo and MIDI clock sync
    buttons, the elapsed time, the tempo and the time signature of the audio engine's transport.

    It follows the transport's change messages, and while the transport plays it refreshes the time
    once a second. A tempo or time-signature label edited by double click goes to the transport, which
    ignores values below 1 (and answers with a change message, so the label shows the value again).
    Message thread only; the transport's fields are read without its lock.
*/
class TransportPanel  : public PropertiesPanelBase,
                        private juce::ChangeListener,
                        private juce::Button::Listener,
                        private juce::Timer,
                        private juce::Label::Listener
{
public:
    explicit TransportPanel (DataModule&);
    ~TransportPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** True while the transport plays: the time is then refreshed once a second. */
    bool isRefreshingTime() const noexcept                  { return isTimerRunning(); }

    /** Hours, minutes and seconds as "hh:mm:ss"; hours beyond 99 in full. */
    static juce::String formatTime (double seconds);

    static constexpr juce::uint32 stripColour = 0xff515151;
    static constexpr int defaultWidth = 222, defaultHeight = 120;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;

    void showTempo();
    void showTime();

    IconButton returnToZeroButton { "Return To Zero", "Return To Zero" },
               playButton { "Play", "Play" },
               syncButton { "Midi Clock Sync", "Midi Clock Sync" },
               tapButton { "Tap Tempo", "Tap Tempo" };
    GraphProcessor& transport;
    juce::Label tempoLabel, numeratorLabel, denominatorLabel;
    LiquidButtonBar buttonBar;
    juce::Label timeLabel, tempoCaption, timeCaption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportPanel)
};
