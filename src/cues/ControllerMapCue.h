#pragma once

#include "cues/RecallByIdCue.h"

/**
    Makes a controller map the active one. Id 0 stands for the map active when the cue fires, which is
    connected anew; an id that no map has (the map was deleted) leaves no map active rather than
    keeping the present one, whose links the cue was there to end.
*/
class ControllerMapCue  : public RecallByIdCue
{
public:
    static constexpr int controllerMapCueTypeId = 30;

    ControllerMapCue();

    Cue* clone() const override;

private:
    void recall (DataModule&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerMapCue)
};
