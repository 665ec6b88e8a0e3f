#pragma once

#include <juce_core/juce_core.h>

/** One MIDI port of the machine as the port layer lists it.

    The identifier names the back-end and the port within it ("alsa:" or "jack:" followed by the
    back-end's own identifier) and is what the layer opens; the name is what the user sees.
*/
struct MidiPortInfo
{
    juce::String name, identifier;

    bool operator== (const MidiPortInfo& other) const noexcept  { return name == other.name && identifier == other.identifier; }
    bool operator!= (const MidiPortInfo& other) const noexcept  { return ! operator== (other); }
};
