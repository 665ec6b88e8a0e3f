#include "ui/look/DefaultTypeface.h"

static juce::String findFirstInstalledTypeface()
{
    const auto installed = juce::Font::findAllTypefaceNames();

    for (auto* candidate : { "Arial", "Liberation Sans", "DejaVu Sans" })
        if (installed.contains (candidate))
            return candidate;

    // Nothing we know is installed: an empty name leaves JUCE's own default in place.
    return {};
}

juce::String getDefaultTypefaceName()
{
    static const juce::String name = findFirstInstalledTypeface();
    return name;
}
