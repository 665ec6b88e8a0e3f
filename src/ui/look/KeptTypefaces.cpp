#include "ui/look/KeptTypefaces.h"
#include "engine/FreeDescriptors.h"

#include <iostream>

juce::Typeface::Ptr KeptTypefaces::get (const juce::Font& font, const Maker& make)
{
    const std::lock_guard<std::mutex> guard (lock);
    const Key key { font.getTypefaceName(), font.getTypefaceStyle() };

    if (auto found = kept.find (key); found != kept.end())
        return found->second;

    if (! FreeDescriptors::atLeast (1))
    {
        reportShortage (key);
        return findStandIn (key);
    }

    auto made = make (font);

    if (made == nullptr)
        return findStandIn (key);

    kept.emplace (key, made);

    if (firstMade == nullptr)
        firstMade = made;

    return made;
}

juce::Typeface::Ptr KeptTypefaces::findStandIn (const Key& key) const
{
    // Another style of the same family looks the most alike.
    for (auto& [keptKey, typeface] : kept)
        if (keptKey.first == key.first)
            return typeface;

    if (firstMade != nullptr)
        return firstMade;

    // Nothing made yet: text stays undrawn rather than the program ending.
    return new juce::CustomTypeface();
}

void KeptTypefaces::reportShortage (const Key& key)
{
    if (! reported.insert (key).second)
        return;

    const auto message = "No file can be opened (too many open files): the font " + key.first + " " + key.second
                       + " is drawn with another typeface until one can";

    // The debug log needs a descriptor of its own to write; standard error is open already (and is
    // where the message goes anyway while no log is open).
    if (juce::Logger::getCurrentLogger() != nullptr)
        std::cerr << message << std::endl;

    juce::Logger::writeToLog (message);
}
