#pragma once

namespace AudioEngine
{

/**
    Told, on the message thread, that the router's nodes or connections changed. Changes made before
    the message loop runs again arrive as one call, so a listener rebuilds once per batch.
*/
class GraphStructureListener
{
public:
    virtual ~GraphStructureListener() = default;

    virtual void graphStructureChanged() = 0;
};

} // namespace AudioEngine
