#pragma once

class Cue;

/** Makes a new cue when something dragged from it is dropped onto a cue list. */
class CueFactory
{
public:
    virtual ~CueFactory() = default;

    /** A new cue, owned by the caller. */
    virtual Cue* createCue() = 0;
};
