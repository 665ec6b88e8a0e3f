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

    // A minus in front signs the whole time, as a time below 0 is shown: "-01:30:00" reads back as it
    // was written, where its first field alone would read as 0.
    const auto trimmed = text.trimStart();
    const auto negative = trimmed.startsWithChar ('-');
    auto fields = juce::StringArray::fromTokens (negative ? trimmed.substring (1) : text, ":", {});
    static constexpr juce::int64 unitsFromTheRight[] = { 10, 1000, 60000, 3600000 };
    juce::int64 milliseconds = 0;

    for (int i = 0; i < (int) std::size (unitsFromTheRight) && i < fields.size(); ++i)
        milliseconds += fields[fields.size() - 1 - i].getLargeIntValue() * unitsFromTheRight[i];

    return negative ? -milliseconds : milliseconds;
}
