#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <mutex>
#include <set>

/*  The typefaces the program draws with, each made once and kept for the run.

    The framework makes a typeface by opening its font file, and when that open fails it reads
    through the face it could not make: a process that has used up its file descriptors ends there,
    at the first text drawn in a typeface not yet made. So a typeface is made only while a
    descriptor can be had, and kept, so that it never has to be opened again. When none can be had,
    a typeface already made stands in for it, for as long as the framework's own cache holds it for
    that font (the next time it is asked for, it is made), and the shortage is logged once per
    typeface. Safe on any thread.
*/
class KeptTypefaces
{
public:
    using Maker = std::function<juce::Typeface::Ptr (const juce::Font&)>;

    /** The typeface of the font's name and style: the one kept, else one newly made by make, else
        (no descriptor free) a stand-in. Never null. */
    juce::Typeface::Ptr get (const juce::Font& font, const Maker& make);

private:
    using Key = std::pair<juce::String, juce::String>;

    juce::Typeface::Ptr findStandIn (const Key&) const;
    void reportShortage (const Key&);

    std::mutex lock;
    std::map<Key, juce::Typeface::Ptr> kept;
    juce::Typeface::Ptr firstMade;
    std::set<Key> reported;
};
