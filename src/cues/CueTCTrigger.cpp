/*
 * Compares decoded timecode frames with a stored position and decides which one fires the cue.
 * Hours, minutes and seconds must be equal, while the frame number may be a little later, so a
 * frame lost at the position itself need not lose the cue. A counter that runs down with the calls
 * keeps the rest of that window from firing again.
 */
#include "cues/CueTCTrigger.h"

namespace
{
    const juce::Identifier hoursId ("tc_hours");
    const juce::Identifier minutesId ("tc_min");
    const juce::Identifier secondsId ("tc_sec");
    const juce::Identifier framesId ("tc_frames");
    const juce::Identifier frameRateId ("tc_framerate");
}

CueTCTrigger::CueTCTrigger (Cue& owner)
    : CueTrigger (owner, timecodeTrigger)
{
}

void CueTCTrigger::setPosition (int h, int m, int s, int f) noexcept
{
    hours = h;
    minutes = m;
    seconds = s;
    frames = f;
}

bool CueTCTrigger::takeFrame (int h, int m, int s, int f) noexcept
{
    // No wrap into the next second: a window that would cross it ends at the second's last frame.
    const auto offset = f - frames.load();
    const bool fires = h == hours && m == minutes && s == seconds
                        && offset >= 0 && offset <= windowFrames && holdOff <= 0;

    if (fires)
        holdOff = holdOffFrames;

    // The firing call already takes one off, leaving 3. With the position at frame 10, a fire on
    // 10 blocks 11, 12 and 13, and 14 is outside the window.
    if (holdOff > 0)
        --holdOff;

    return fires;
}

void CueTCTrigger::writeToValueTree (juce::ValueTree& tree) const
{
    CueTrigger::writeToValueTree (tree);
    tree.setProperty (hoursId, hours.load(), nullptr);
    tree.setProperty (minutesId, minutes.load(), nullptr);
    tree.setProperty (secondsId, seconds.load(), nullptr);
    tree.setProperty (framesId, frames.load(), nullptr);
    tree.setProperty (frameRateId, frameRate.load(), nullptr);
}

void CueTCTrigger::readFromValueTree (const juce::ValueTree& tree)
{
    setPosition (tree.getProperty (hoursId, 0), tree.getProperty (minutesId, 0),
                 tree.getProperty (secondsId, 0), tree.getProperty (framesId, 0));
    frameRate = (int) tree.getProperty (frameRateId, 30);
    CueTrigger::readFromValueTree (tree);
}
