#pragma once

#include "support/AppDriver.h"

#include <gtest/gtest.h>

namespace velmora::test
{
    /** "Add new chain" by its round button: the chain settings dialog, the name typed and OK; returns
        once the chain's row shows its add button. Fails the test (fatally) when a step does not come. */
    inline void addChainThroughDialog (AppDriver& app, const juce::String& name)
    {
        const juce::String dialog ("Chain Settings");
        ASSERT_TRUE (app.click ("add-new-chain-button").ok());
        ASSERT_TRUE (app.waitForComponent ("nameEditor", AppDriver::defaultTimeoutMs, dialog)) << app.getProgramOutput();
        ASSERT_TRUE (app.staysVisible ("nameEditor", dialog)) << dialog << " closed again by itself";
        ASSERT_TRUE (app.setText ("nameEditor", name, dialog).ok());
        ASSERT_TRUE (app.click ("ok-button", dialog).ok());
        ASSERT_TRUE (app.waitForComponent ("add-plugin-button-" + name + "-1")) << app.getProgramOutput();
    }
}
