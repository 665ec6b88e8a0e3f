#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The text field in which the cue editors type times. It reads its text as milliseconds: plain text
    is decimal seconds ("2.5"), text with colons is read from the right as hundredths, seconds, minutes
    and hours ("1:30:00" is one minute thirty). A part that is not a number counts 0; a minus in front
    of colon fields signs the whole time.
*/
class TimecodeEditor  : public juce::TextEditor
{
public:
    explicit TimecodeEditor (const juce::String& componentName);

    /** The field's text as milliseconds. */
    juce::int64 getTimeMs() const;

    /** The reading on its own, for any text. */
    static juce::int64 textToMilliseconds (const juce::String& text);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimecodeEditor)
};
