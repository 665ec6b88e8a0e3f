/*
 * Gives action cues their firing order: the base readies the run before prepare works out its
 * values.
 */
#include "cues/CueAction.h"

CueAction::CueAction (int typeId)
    : Cue (typeId)
{
}

Cue* CueAction::clone() const
{
    return cloneAs<CueAction> (*this, getTypeId());
}

void CueAction::start (DataModule& dataModule)
{
    Cue::start (dataModule);
    prepare (dataModule);
}

void CueAction::updateDefaultName()
{
    setDefaultName ("Empty Cue Action");
}
