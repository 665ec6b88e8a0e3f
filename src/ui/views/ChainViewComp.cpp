#include "ui/views/ChainViewComp.h"

ChainViewComp::ChainViewComp (DataModule&, ChainManager&, PluginWindowManager&)
{
    // Drawing nothing yet, the view lets the main component's background show through.
    setOpaque (false);
    setName ("ChainViewComp");
    getProperties().set ("test-id", "ChainViewComp");
}
