#include "ui/views/LiveCueList.h"

LiveCueList::LiveCueList (DataModule&, CueListWindowManager&, CueListManager&)
{
    // Drawing nothing yet, the view lets the main component's background show through.
    setOpaque (false);
    setName ("LiveCueList");
    getProperties().set ("test-id", "LiveCueList");
}
