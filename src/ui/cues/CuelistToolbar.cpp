#include "ui/cues/CuelistToolbar.h"

CuelistToolbar::CuelistToolbar()
{
    setVertical (false);
    addDefaultItems (factory);
}

CuelistToolbar::~CuelistToolbar()
{
    // The items are the factory's making; they go before it.
    clear();
}
