#include "ui/views/WireView.h"

WireView::WireView (DataModule&)
{
    // Drawing nothing yet, the view lets the main component's background show through.
    setOpaque (false);
    setName ("WireView");
    getProperties().set ("test-id", "WireView");
}
