#pragma once

#include "cues/CueTrigger.h"

/**
    Fires its cue when timecode passes one position: on the first frame that arrives within the four
    frames from it, then not again for three frames. The position is atomic because the editor sets it
    on the message thread while the reader's frames are matched; the frame rate is only stored.
*/
class CueTCTrigger  : public CueTrigger
{
public:
    explicit CueTCTrigger (Cue& owner);

    /** The base values, "tc_hours", "tc_min", "tc_sec", "tc_frames" and "tc_framerate". */
    void writeToValueTree (juce::ValueTree&) const override;

    /** An invalid tree (no stored trigger) gives 00:00:00:00 at 30 frames per second. */
    void readFromValueTree (const juce::ValueTree&) override;

    void setPosition (int hours, int minutes, int seconds, int frames) noexcept;
    int getHours() const noexcept                            { return hours; }
    int getMinutes() const noexcept                          { return minutes; }
    int getSeconds() const noexcept                          { return seconds; }
    int getFrames() const noexcept                           { return frames; }
    void setFrameRate (int fps) noexcept                     { frameRate = fps; }
    int getFrameRate() const noexcept                        { return frameRate; }

    /** Message thread, once per decoded frame: whether this frame fires the cue. */
    bool takeFrame (int hours, int minutes, int seconds, int frames) noexcept;

private:
    static constexpr int holdOffFrames = 4;
    static constexpr int windowFrames = 3;

    std::atomic<int> holdOff { 0 }, hours { 0 }, minutes { 0 }, seconds { 0 }, frames { 0 }, frameRate { 30 };

    JUCE_DECLARE_NON_COPYABLE (CueTCTrigger)
};
