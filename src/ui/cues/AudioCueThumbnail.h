#pragma once

#include "cues/Cue.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <optional>

class AudioCue;
class DataModule;

/**
    The waveform of an audio cue's file with three draggable heads: the start (in point), the end (out
    point) and the play position of the cue's player. A click into the waveform seeks the player. A
    50 ms timer, started by the first reloadSource, keeps the heads on their times, so the play head
    follows playback. The file is opened and scanned on the thumbnail cache's thread, so a slow, damaged
    or strange file never holds the message thread. Message thread only otherwise; the player's points
    and position are set through its own live setters.
*/
class AudioCueThumbnail  : public juce::Component,
                           public juce::ChangeListener,
                           public juce::Timer
{
public:
    AudioCueThumbnail (Cue*, DataModule&);
    ~AudioCueThumbnail() override;

    /** Has the cue's file opened in the background when it is another file than the one shown (or
        that one could not be read), starts the timer and learns the length. */
    void reloadSource();

    /** Puts each head's centre on the x of its time. */
    void positionMarkers();

    /** Sets the in point, held between 0 and the out point, on the cue and its player, and announces it. */
    static void commitInPoint (const juce::WeakReference<Cue>&, double seconds);

    /** Sets the out point, held only to the file's length (not to the in point or to 0), on the cue and
        its player, and announces it. */
    static void commitOutPoint (const juce::WeakReference<Cue>&, double seconds);

    double getTotalLength() const noexcept                   { return totalLength; }

    /** Whether the file asked for last is still being opened in the background. */
    bool isOpeningFile() const noexcept                      { return awaitingReader; }
    juce::Rectangle<int> getWaveArea() const noexcept        { return waveArea; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    /** A head that the user drags along the band; its time is where its centre stands. */
    class MarkerHead  : public juce::Component
    {
    public:
        MarkerHead (AudioCueThumbnail& owner, const juce::Drawable&);

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        std::unique_ptr<juce::Drawable> drawing;
        juce::ComponentDragger dragger;
        AudioCueThumbnail& owner;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerHead)
    };

private:
    class FileOpener;

    AudioCue* getAudioCue() const;
    void readerOpened (int request, std::unique_ptr<juce::AudioFormatReader>, juce::int64 hash);
    int timeToX (double seconds) const;

    /** The time at x; none while the view or the file has no extent to divide by. */
    std::optional<double> xToTime (int x) const;

    void headMoved (MarkerHead&);
    void seekPlayer (double seconds);

    juce::WeakReference<Cue> cue;
    juce::AudioFormatManager formatManager;
    std::unique_ptr<juce::AudioThumbnail> thumbnail;
    std::unique_ptr<MarkerHead> startMarker, endMarker, playMarker;
    juce::Rectangle<int> waveArea;
    double totalLength = 0.0;
    const int headHeight = 20;
    juce::String requestedPath;
    int request = 0;
    bool awaitingReader = false;
    std::unique_ptr<FileOpener> opener;   // last: it stops before what it hands its reader to goes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCueThumbnail)
};
