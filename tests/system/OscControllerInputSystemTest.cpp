// An OSC controller whose input port another program holds, in the real program through the controller
// window: the new-controller dialog's OK says that it cannot listen, and "Reconnect" in its settings once
// the port is free makes it listen there.

#include "support/AppDriver.h"
#include "support/LoopbackPorts.h"
#include "SettingsXml.h"
#include "PopupChoices.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

using velmora::test::AppDriver;
using velmora::test::args;
using velmora::test::SettingsXml;

namespace
{
    const juce::String controllersWindow ("Controllers"), newDialog ("New OSC Controller"),
                       warning ("OSC input not connected"), reconnect ("osc-controller-reconnect");

    /** Another program's socket on a free loopback port. */
    std::unique_ptr<juce::DatagramSocket> holdLoopbackPort()    { return velmora::test::LoopbackPorts::holdUdp(); }

    /** Whether a UDP socket listens on 127.0.0.1 at the port, read from the kernel's socket table without
        taking the port. */
    bool isListenedOnLoopback (int port)
    {
        const auto local = " 0100007F:" + juce::String::toHexString (port).toUpperCase().paddedLeft ('0', 4) + " ";
        return juce::File ("/proc/net/udp").loadFileAsString().contains (local);
    }
}

TEST (OscControllerInput, APortHeldByAnotherProgramIsToldWhereTheControllerIsMadeAndReconnectListensOnceItIsFree)
{
    AppDriver app;
    SettingsXml::write (app.appSupportFile ("settings.xml"), SettingsXml::withQuietPlugins());
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();

    auto held = holdLoopbackPort();
    ASSERT_NE (held, nullptr);
    const auto port = held->getBoundPort();

    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "0x100501" } })).ok());
    ASSERT_TRUE (app.waitForComponent ("controllersView", AppDriver::defaultTimeoutMs, controllersWindow)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("controllersView", controllersWindow)) << controllersWindow << " closed again by itself";

    // Made with the held port: the dialog's OK adds the controller and says it cannot listen.
    ASSERT_TRUE (app.click ("add", controllersWindow).ok());
    ASSERT_TRUE (app.waitForComponent ("newOSCcontroller"));
    ASSERT_TRUE (app.click ("newOSCcontroller").ok());
    ASSERT_TRUE (app.waitForComponent ("osc-controller-input-port", AppDriver::defaultTimeoutMs, newDialog)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("osc-controller-input-port", newDialog)) << newDialog << " closed again by itself";
    ASSERT_TRUE (app.setText ("osc-controller-input-port", juce::String (port), newDialog).ok());
    ASSERT_TRUE (app.click ("ok-button", newDialog).ok());

    ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, warning)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("OK", warning)) << warning << " closed again by itself";
    ASSERT_TRUE (app.click ("OK", warning).ok());
    ASSERT_TRUE (app.waitForComponent ("Button0", AppDriver::defaultTimeoutMs, controllersWindow)) << "the controller is made all the same";

    // "Reconnect" in its settings once the port is free listens there.
    AppDriver::Gesture press;
    press.button = "right";
    ASSERT_TRUE (app.mouseGesture ("Button0", press, controllersWindow).ok());
    ASSERT_TRUE (chooseFromMenu (app, "Controller settings"));
    ASSERT_TRUE (app.waitForComponent (reconnect)) << app.getProgramOutput();

    held.reset();
    ASSERT_FALSE (isListenedOnLoopback (port));
    ASSERT_TRUE (app.click (reconnect).ok());
    EXPECT_TRUE (app.waitUntil ([port] { return isListenedOnLoopback (port); })) << "the controller listens on the port";

    juce::DatagramSocket other (false);
    EXPECT_FALSE (other.bindToPort (port, "127.0.0.1")) << "the controller holds the port";

    // Edited to another held port: OK says so again.
    auto heldAgain = holdLoopbackPort();
    ASSERT_NE (heldAgain, nullptr);
    ASSERT_TRUE (app.setText ("osc-controller-input-port", juce::String (heldAgain->getBoundPort())).ok());
    ASSERT_TRUE (app.click ("ok-button").ok());
    ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, warning)) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("OK", warning)) << warning << " closed again by itself";
    ASSERT_TRUE (app.click ("OK", warning).ok());

    app.end();
}
