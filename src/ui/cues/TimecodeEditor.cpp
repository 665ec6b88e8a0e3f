#include "ui/cues/TimecodeEditor.h"

#include <cmath>

TimecodeEditor::TimecodeEditor (const juce::String& componentName)
    : juce::TextEditor (componentName)
{
}

juce::int64 TimecodeEditor::getTimeMs() const
{
    return textToMilliseconds (getText());
}

juce::int64 TimecodeEditor::textToMilliseconds (const juce::String& text)
{
    if (! text.containsChar (':'))
    {
        // The product is taken in single precision, as the time field always has.
        return (juce::int64) std::llround ((double) ((float) text.getDoubleValue() * 1000.0f));
    }

    auto fields = juce::StringArray::fromTokens (text, ":", {});
    static constexpr juce::int64 unitsFromTheRight[] = { 10, 1000, 60000, 3600000 };
    juce::int64 milliseconds = 0;

    for (int i = 0; i < (int) std::size (unitsFromTheRight) && i < fields.size(); ++i)
        milliseconds += fields[fields.size() - 1 - i].getLargeIntValue() * unitsFromTheRight[i];

    return milliseconds;
}
