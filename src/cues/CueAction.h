#pragma once

#include "cues/Cue.h"

/**
    The base of the cue types that do something: their action takes the cue's fade time, and per-run
    values of the action are worked out when the cue is fired (prepare), before the engine's first tick.
    Cue types whose class this program does not have are actions of this class: they keep their type
    number, their default names and, through the read tree, all their settings.
*/
class CueAction  : public Cue
{
public:
    explicit CueAction (int typeId);

    /** The fade time. */
    juce::int64 getDuration() override                       { return getFadeTime(); }

    Cue* clone() const override;

    /** A fresh run, then prepare. */
    void start (DataModule&) override;

    void updateDefaultName() override;

    /** Message thread, at GO: works out the per-run values of the action (e.g. the change per tick). */
    virtual void prepare (DataModule&)                       { step = 0.0; }

    double getStep() const noexcept                          { return step; }

protected:
    /** The per-tick change that prepare worked out; 0 for actions that do not fade. */
    double step = 0.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueAction)
};
